// The windowed program's entry (see pelam_gtkmain.h). GTK runs on the main
// thread; SIGINT and SIGTERM end the window as "Konec programu" does.
#include "pelam_gtkmain.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pelam_application.h"
#include "pelam_gtkuihost.h"
#include "pelam_strings.h"
#include "pelam_windowedprogram.h"

namespace {

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

gboolean onStopSignal(gpointer data) {
    auto* program = static_cast<Pelam_WindowedProgram*>(data);
    if (program->window()) program->window()->quit();
    if (gtk_main_level() > 0) gtk_main_quit();
    return G_SOURCE_CONTINUE;
}

}  // namespace

bool Pelam_OpenDisplay(int argc, char** argv) {
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) return false;
    (void)argc;
    (void)argv;
    return gtk_init_check(nullptr, nullptr);
}

int Pelam_GtkMain(const Pelam_CommandLine& line, R_InstanceChannel& channel) {
    Pelam_GtkUiHost host;
    Pelam_Application app(host);
    app.setInstanceLockHeld(channel.role() == R_InstanceChannel::Role::First);
    app.setRunReportAtExit(false);
    // A closed connection must not end the program before its database is saved.
    std::signal(SIGPIPE, SIG_IGN);

    if (!app.InitInstance()) {
        app.GetLog().showErrors(host, false, pelam_strings::kCannotStart);
        return 1;
    }
    if (channel.role() == R_InstanceChannel::Role::Failed)
        app.GetLog().print(Pelam_Log::kWarning, "Can not open single instance channel (%s).",
                           std::strerror(channel.error()));

    Pelam_WindowedProgram program(app, host);
    guint interrupt = g_unix_signal_add(SIGINT, onStopSignal, &program);
    guint terminate = g_unix_signal_add(SIGTERM, onStopSignal, &program);
    bool started = program.start(line.argument);
    // Second starts are served once the window has completed its start-up.
    if (started && channel.role() == R_InstanceChannel::Role::First) program.serveChannel(channel);
    if (started && !program.ended()) gtk_main();

    g_source_remove(interrupt);
    g_source_remove(terminate);
    bool served = program.finish();
    app.ExitInstance();
    return started && served ? 0 : 1;
}
