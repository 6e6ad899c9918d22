#include "installer/engine/InstallOperation.h"

#include "installer/engine/DriverDatabase.h"
#include "installer/resources/resource.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

InstallRequest OfferRequest(const std::string& packageFolder, const CopyOffer& offer) {
    InstallRequest request;
    request.displayName = offer.displayName;
    request.packageFolder = packageFolder;
    request.installFolder = offer.installFolder;
    request.sourceFolder = offer.sourceFolder;
    request.rules = InstallRequest::Rules::Package;
    request.allowDatabaseFile = false;
    request.installManual = offer.installManual;
    request.copySimulator = true;
    request.shareFolder = offer.shareFolder;
    request.shareSubfolder = offer.shareSubfolder;
    request.updateDatabase = offer.updateDatabase;
    return request;
}

InstallRequest FolderRequest(const std::string& packageFolder, const std::string& folder) {
    InstallRequest request;
    request.displayName = folder;
    request.packageFolder = packageFolder;
    request.installFolder = folder;
    request.commandLineFolder = true;
    request.sourceFolder = std::string("SRC") + platform::Separator() + "Tavorin";
    request.rules = InstallRequest::Rules::Everything;
    request.allowDatabaseFile = CanCopyDatabaseFile(packageFolder, folder);
    request.updateDatabase = true;
    return request;
}

unsigned StatusText(TargetStatus status) {
    switch (status) {
    case TargetStatus::Installed:
        return IDS_INSTALL_COMPLETED;
    case TargetStatus::DatabaseFailed:
        return IDS_DRIVER_UPDATE_FAILED;
    case TargetStatus::CopyFailed:
        break;
    }
    return IDS_INSTALL_FAILED;
}

std::string RowStatus(const TargetRecord& record) {
    if (record.status == TargetStatus::Installed) {
        if (record.KeptFolders() > 0)
            return platform::FormatText(IDS_DRIVER_NOT_INSTALLED_KEPT, std::to_string(record.KeptFolders()));
        if (record.KeptFiles() > 0)
            return platform::FormatText(IDS_COMPLETED_FILES_KEPT, std::to_string(record.KeptFiles()));
    }
    return platform::LoadText(StatusText(record.status));
}

std::string RowReason(const TargetRecord& record) {
    if (record.status == TargetStatus::Installed)
        return std::string();
    const std::string reason = FailureReason(record);
    return reason.empty() ? std::string() : platform::FormatText(IDS_ROW_REASON, reason);
}
