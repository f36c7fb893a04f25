#pragma once

#include "platform/net/HttpError.h"

namespace vk {

class WebView;

// What a screen hears from a web view, always on the main queue. Every
// method has a no-op default.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // A load began (a new address, a followed link, back or reload).
    virtual void webViewDidStartLoad(WebView& webView) { (void)webView; }
    // The page shows, with the pictures it asked for (loaded or failed).
    virtual void webViewDidFinishLoad(WebView& webView) { (void)webView; }
    // The load failed: no reply, a reply that is not a page, or a bad
    // address. The page shown before stays. stopLoading() and a load that
    // a newer one replaced report nothing.
    virtual void webViewDidFailLoad(WebView& webView, const HttpError& error) {
        (void)webView;
        (void)error;
    }
};

} // namespace vk
