// Pelam_BrowserView: the browser view that fills the main window, a WebKit
// view set up as the program's pages need it: images and scripts on, no
// media, nothing kept in or read from a cache (every navigation is fresh),
// cookies only in memory, no context menu unless asked for, script alerts
// and confirms as boxes titled "Velbrana 2005" over the main window, and
// window.external.exitJ2002() for the pages to end the program. Only the
// program's own server is shown: a link elsewhere opens in the desktop's
// default browser, never in the view.
// States: created -> own site known (setOwnSite) -> admitted (the first
// address, which carries the session key, has been answered) -> destroyed.
// Until admitted, further navigations wait, the last one wins: the server
// would refuse them without the cookie that the first answer sets.
// GTK thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "pelam_log.h"

class Pelam_BrowserView {
public:
    // parent: the main window (boxes stand over it); ownContextMenu: the
    // view shows its own context menu (startup flag 2).
    Pelam_BrowserView(GtkWindow* parent, Pelam_Log& log, bool ownContextMenu);
    // Tears the view down (it leaves the window).
    ~Pelam_BrowserView();
    Pelam_BrowserView(const Pelam_BrowserView&) = delete;
    Pelam_BrowserView& operator=(const Pelam_BrowserView&) = delete;

    GtkWidget* widget() const { return GTK_WIDGET(view_); }
    WebKitWebView* view() const { return view_; }

    // The server's port: its pages are the view's own, and get window.external.
    void setOwnSite(int port);
    // True when the address is a page of the program's own server.
    bool isOwnSite(const std::string& address) const;
    // Called when a page calls window.external.exitJ2002(); from the main
    // loop, never from within the view's own call.
    void setOnExit(std::function<void()> onExit) { onExit_ = std::move(onExit); }

    // The first address, carrying the session key.
    void admit(const std::string& address);
    // Shows an address of the own server, fresh from it.
    void navigate(const std::string& address);
    // The address of the page shown; empty before the first.
    std::string address() const;
    // Shows the page shown again, fresh from the server, where the view
    // stands on it; before the first page is admitted, nothing (that page
    // is still to come).
    void reload();
    // The system's print dialog for the page; printing goes on after it.
    void print();

private:
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    gboolean decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
    static void onExitMessage(WebKitUserContentManager*, gpointer, gpointer);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer);
    void admitted();
    void openOutside(const std::string& address);

    GtkWindow* parent_;
    Pelam_Log& log_;
    bool ownContextMenu_;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    std::string ownSite_;       // "http://127.0.0.1:<port>/"
    std::string ownSiteByName_; // "http://localhost:<port>/"
    bool admitting_ = false;
    bool admitted_ = false;
    std::string waiting_;  // the navigation asked for while admitting
    std::function<void()> onExit_;
    guint exitSource_ = 0;
};
