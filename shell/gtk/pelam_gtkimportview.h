// Pelam_GtkImportView: the dialogs of the import from the predecessor
// program (Tarn 2) as GTK dialogs: finding its program (108), running the
// conversion (111), the choice of an existing export file, choosing the
// probands (110), the options (112) and the confirmation of one candidate
// (114). The steps' logic is Pelam_ImportWizard's. Each control carries its
// dialog id as its widget name ("1008"), each dialog "dialog-<id>", so that
// the smoke tests find them. GTK thread only.
#pragma once

#include <gtk/gtk.h>

#include "pelam_importwizard.h"

class Pelam_GtkImportView : public Pelam_ImportWizard::View {
public:
    explicit Pelam_GtkImportView(GtkWindow* parent) : parent_(parent) {}

    bool findProgram(Pelam_ImportWizard& wizard) override;
    bool runConversion(Pelam_ImportWizard& wizard) override;
    bool chooseExportFile(const std::string& folder, std::string& path) override;
    bool chooseProbands(Pelam_ImportWizard& wizard) override;
    bool chooseOptions(Pelam_ImportWizard::Options& options) override;
    Pelam_ImportWizard::Decision confirm(const Pelam_ImportWizard::Candidate& candidate) override;

private:
    GtkWindow* parent_;
};
