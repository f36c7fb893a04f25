#pragma once

#include "pay/DataSigner.h"

namespace vk {

// The MD5 member of the signer family: it signs nothing and gives "" for
// every text.
class MD5DataSigner : public DataSigner {
public:
    std::string algorithmName() const override { return "MD5"; }
    std::optional<std::string> signString(const std::string&) const override { return std::string(); }
};

} // namespace vk
