/*
 * Gives client tests a fixture that resets shared state before and after each test. Every client
 * gets install(nullptr), after which shared() hands out a client with nothing recorded, and
 * AppReturn is reset. drainMainQueue runs main-queue work until runOnce reports none left, which
 * is when posted callbacks arrive.
 */
#pragma once

#include "platform/clients/AlipayClient.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/AppReturn.h"
#include "platform/clients/PushClient.h"
#include "platform/clients/ShareClient.h"
#include "platform/clients/WechatClient.h"
#include "platform/core/RunLoop.h"
#include "support/TestEnvironment.h"

// Every client fresh before and after each test.
class ClientsTest : public vk::test::TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        resetAll();
    }
    void TearDown() override {
        resetAll();
        TestEnvironment::TearDown();
    }
    static void resetAll() {
        vk::AnalyticsClient::install(nullptr);
        vk::PushClient::install(nullptr);
        vk::ShareClient::install(nullptr);
        vk::AlipayClient::install(nullptr);
        vk::WechatClient::install(nullptr);
        vk::AppReturn::reset();
    }
    static void drainMainQueue() {
        while (vk::RunLoop::main().runOnce()) {
        }
    }
};
