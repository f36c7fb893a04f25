#pragma once

#include <memory>

#include "platform/ui/IndexPath.h"

namespace vk {

class CollectionView;
class CollectionViewCell;
class View;

// What a collection shows. numberOfItems and cellForItem are required.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSections(CollectionView& collectionView) { (void)collectionView; return 1; }
    virtual int numberOfItems(CollectionView& collectionView, int section) = 0;
    // Usually collectionView.dequeueReusableCell(id, indexPath). A nullptr
    // leaves the place empty.
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collectionView,
                                                            const IndexPath& indexPath) = 0;
    // The view over a section whose layout gives it a header size.
    virtual std::shared_ptr<View> viewForHeader(CollectionView& collectionView, int section) {
        (void)collectionView;
        (void)section;
        return nullptr;
    }
};

} // namespace vk
