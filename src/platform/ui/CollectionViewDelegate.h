#pragma once

#include "platform/render/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace vk {

class CollectionView;
class CollectionViewFlowLayout;

// Taps and, for the flow layout, sizes per item and per section. Every method
// has a default; the sizes default to the layout's own values. The scroll
// methods come from ScrollViewDelegate.
class CollectionViewDelegate : public virtual ScrollViewDelegate {
public:
    ~CollectionViewDelegate() override = default;

    virtual void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
    // A finger went down on the item; a tap that follows (its lift on the
    // same item) selects it, also after a reload in between, so this is the
    // moment to note which of the data source's items the finger is on.
    virtual void didHighlightItem(CollectionView& collectionView, const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }
    virtual void didDeselectItem(CollectionView& collectionView, const IndexPath& indexPath) {
        (void)collectionView;
        (void)indexPath;
    }

    virtual Size sizeForItem(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                             const IndexPath& indexPath);
    virtual EdgeInsets insetForSection(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                                       int section);
    virtual double minimumLineSpacing(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                                      int section);
    virtual double minimumInteritemSpacing(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                                           int section);
    virtual Size referenceSizeForHeader(CollectionView& collectionView, const CollectionViewFlowLayout& layout,
                                        int section);
};

} // namespace vk
