#pragma once

#include "uncalled/BaseRequest.h"

namespace vk {

// The statistics requests: a BaseRequest with nothing of its own.
class StatisticsService : public BaseRequest {
public:
    using BaseRequest::BaseRequest;
};

} // namespace vk
