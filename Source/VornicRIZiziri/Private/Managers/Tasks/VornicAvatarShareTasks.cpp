/*
 * Runs two tasks against the online service: one makes a package the user's avatar, the other
 * shares an item with contacts. The avatar task is a chain of callbacks in which the thumbnail
 * upload, the package upload and the avatar update each start on the success of the step before,
 * and a failing step ends the chain through Fail. An answer may arrive after its task is gone, so
 * the callbacks capture the shared Life object and go on only while its Task pointer is set. Both
 * tasks report their end through Complete.
 */
#include "Managers/Tasks/VornicAvatarShareTasks.h"

#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfinedPath.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicAvatarShare, Log, All);

namespace VornicAvatarShareTasks
{
	// The UI is held weakly, since it may be gone when an answer arrives; the message is then
	// dropped.
	void ShowResult(const TWeakObjectPtr<UVornicUIManager>& UI, const FString& TitleKey, const FString& Text)
	{
		if (UVornicUIManager* Live = UI.Get())
		{
			Live->ShowMessage(TitleKey, Text, FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"), 900);
		}
	}

	// A file size the transfer records can carry; -1 for a missing file or one too large.
	int32 TransferSize(const FString& Path)
	{
		const int64 Size = IFileManager::Get().FileSize(*Path);
		// Without the upper bound the cast would wrap: a file of 3221225472 bytes would come out
		// as -1073741824.
		return Size >= 0 && Size <= MAX_int32 ? static_cast<int32>(Size) : -1;
	}
}

// ---- avatar ----

FVornicCreateAvatarTask::FVornicCreateAvatarTask(TSharedPtr<FVRPackageMetaData> InPackageMetaData, FString InPackagePath, UVornicUIManager* InUIManager,
	FString InAvatarType)
	: PackageMetaData(MoveTemp(InPackageMetaData)), PackagePath(MoveTemp(InPackagePath)), UIManager(InUIManager), AvatarType(MoveTemp(InAvatarType))
{
	Life->Task = this;
}

FVornicCreateAvatarTask::~FVornicCreateAvatarTask()
{
	// Callbacks still held by a command now find null and do nothing.
	Life->Task = nullptr;
}

// The id becomes part of a path, so anything but a plain name is turned down and cannot lead out
// of the Thumbs folder. The id "ab12" gives Thumbs/ab12.jpg under the data folder. An empty result
// is reported by UploadThumbnail as a missing thumbnail.
FString FVornicCreateAvatarTask::ThumbnailPath(const FString& DataFolder, const FString& ImageId)
{
	if (!FConfinedPath::IsPlainName(ImageId))
	{
		return FString();
	}
	return DataFolder / TEXT("Thumbs") / (ImageId + TEXT(".jpg"));
}

// The common end of every failing upload or update step. TitleKey tells which step it was, both in
// the log and in the message shown.
void FVornicCreateAvatarTask::Fail(const TCHAR* TitleKey, const FString& Error)
{
	UE_LOG(LogVornicAvatarShare, Warning, TEXT("The avatar was not created (%s): %s"), TitleKey, *FVornicRestManager::DescribeFailure(Error));
	Complete(false, Error);
	VornicAvatarShareTasks::ShowResult(UIManager, TitleKey, Error);
}

void FVornicCreateAvatarTask::Initialize()
{
	// This end shows no message, unlike the failures that go through Fail.
	if (PackagePath.IsEmpty() || !PackageMetaData.IsValid())
	{
		// Nothing to upload: the task still ends.
		Complete(false, TEXT("No package"));
		return;
	}
	UploadThumbnail();
}

void FVornicCreateAvatarTask::UploadThumbnail()
{
	const FString Path = ThumbnailPath(FVornicVRPackageManager::Get().GetDataDirectory(), PackageMetaData->ImageID);
	const int32 Size = Path.IsEmpty() ? -1 : VornicAvatarShareTasks::TransferSize(Path);
	// An empty file is turned down like a missing one, and so is a size that does not fit the
	// transfer record.
	if (Size <= 0)
	{
		OnThumbnailError(TEXT("The avatar's thumbnail is missing"));
		return;
	}
	// The lambdas copy this reference, so the Life object lasts as long as the callbacks do, while
	// the task itself may be destroyed earlier.
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FProcessThumbnailCommand> Command = MakeShared<FProcessThumbnailCommand>();
	Command->FileSize = Size;
	Command->ThumbGuid = PackageMetaData->ImageID;
	Command->FilePath = Path;
	Command->OnSuccess.BindLambda([Guard](FString ThumbGuid) {
		if (Guard->Task)
		{
			Guard->Task->OnThumbnailCompleted(ThumbGuid);
		}
	});
	Command->OnError.BindLambda([Guard](const FString& Error) {
		if (Guard->Task)
		{
			Guard->Task->OnThumbnailError(Error);
		}
	});
	FVornicImageTransfareManager::Get()->UploadThumbnail(Command);
}

// The returned id is not needed, because the last step takes the image id from the package's own
// data.
void FVornicCreateAvatarTask::OnThumbnailCompleted(FString /*ThumbGuid*/)
{
	UploadAvatar();
}

void FVornicCreateAvatarTask::OnThumbnailError(const FString& Error)
{
	Fail(TEXT("ThumbUploadError"), Error);
}

// Runs only once the thumbnail is uploaded, so a package without a usable thumbnail is never sent.
void FVornicCreateAvatarTask::UploadAvatar()
{
	const int32 Size = VornicAvatarShareTasks::TransferSize(PackagePath);
	if (Size <= 0)
	{
		OnUploadAvatarFailed(TEXT("The package file cannot be read"));
		return;
	}
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FProcessModelCommand> Command = MakeShared<FProcessModelCommand>();
	Command->PackageMetaData = PackageMetaData;
	Command->bIsAvatar = true;
	Command->AvatarType = AvatarType;
	Command->FileSize = Size;
	Command->SourcePath = PackagePath;
	Command->OnSuccess.BindLambda([Guard](TSharedPtr<FVRPackageMetaData> Record) {
		if (Guard->Task)
		{
			Guard->Task->OnUploadAvatarSuccess(Record);
		}
	});
	Command->OnProgress.BindLambda([Guard](int32 Percent) {
		if (Guard->Task)
		{
			Guard->Task->OnUploadAvatarProgress(Percent);
		}
	});
	Command->OnError.BindLambda([Guard](const FString& Error) {
		if (Guard->Task)
		{
			Guard->Task->OnUploadAvatarFailed(Error);
		}
	});
	FVornicVRPackageManager::Get().UploadModel(Command);
}

// The returned record is not used either: the avatar update works from the metadata the task was
// created with.
void FVornicCreateAvatarTask::OnUploadAvatarSuccess(TSharedPtr<FVRPackageMetaData> /*Record*/)
{
	CreateAvatarCommand();
}

// Progress is neither shown nor stored; the command only needs something to call.
void FVornicCreateAvatarTask::OnUploadAvatarProgress(int32 /*Percent*/)
{
}

void FVornicCreateAvatarTask::OnUploadAvatarFailed(const FString& Error)
{
	Fail(TEXT("FailedAvatarUpload"), Error);
}

// The last step links the uploaded package to the user as an avatar, so it has to follow both
// uploads.
void FVornicCreateAvatarTask::CreateAvatarCommand()
{
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FUpdateUserAvatarCommand> Command = MakeShared<FUpdateUserAvatarCommand>();
	Command->ResourceGuid = PackageMetaData->Guid;
	Command->AvatarName = PackageMetaData->Title;
	// The same file name that ThumbnailPath builds for the upload, so a change to one must be made
	// to the other.
	Command->ThumbnailFile = PackageMetaData->ImageID + TEXT(".jpg");
	Command->AvatarType = AvatarType;
	Command->OnSuccess.BindLambda([Guard]() {
		if (Guard->Task)
		{
			Guard->Task->OnCreateAvatarSuccess();
		}
	});
	Command->OnFailure.BindLambda([Guard](const FString& Error) {
		if (Guard->Task)
		{
			Guard->Task->OnCreateAvatarFailed(Error);
		}
	});
	FVornicRestManager::Get().UpdateUserAvatar(Command);
}

// Success ends the task without a message, in contrast to sharing, which shows one for both
// outcomes.
void FVornicCreateAvatarTask::OnCreateAvatarSuccess()
{
	Complete(true);
}

void FVornicCreateAvatarTask::OnCreateAvatarFailed(const FString& Error)
{
	Fail(TEXT("FailedAvatarUpdate"), Error);
}

// ---- share ----

FVornicShareItemTask::FVornicShareItemTask(UVornicContentManager* InContentManager, TSharedPtr<FVRPackageMetaData> InPackageMetaData,
	const TMap<FString, EContactType>& InContacts, bool bInHasPermission, bool bInIsOffline, UVornicUIManager* InUIManager, UWorld* InWorld)
	: ContentManager(InContentManager), PackageMetaData(MoveTemp(InPackageMetaData)), UIManager(InUIManager), World(InWorld), Contacts(InContacts),
	  bHasPermission(bInHasPermission), bIsOffline(bInIsOffline)
{
	Life->Task = this;
}

FVornicShareItemTask::~FVornicShareItemTask()
{
	Life->Task = nullptr;
}

void FVornicShareItemTask::Initialize()
{
	ShareContentCommand();
}

void FVornicShareItemTask::ShareContentCommand()
{
	// Missing data takes the normal failure path, so it is logged and shown like a failure
	// reported by the service.
	if (!PackageMetaData.IsValid())
	{
		OnSharedFailed(TEXT("InvalidData"));
		return;
	}
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FShareContentCommand> Command = MakeShared<FShareContentCommand>();
	Command->Contacts = Contacts;
	Command->ContentGuid = PackageMetaData->Guid;
	Command->LessonGuid = PackageMetaData->LessonGuid;
	Command->bHasPermission = bHasPermission;
	Command->bIsOffline = bIsOffline;
	Command->OnSuccess.BindLambda([Guard](FString StatusCode) {
		if (Guard->Task)
		{
			Guard->Task->OnSharedSuccess(StatusCode);
		}
	});
	Command->OnFailure.BindLambda([Guard](const FString& Error) {
		if (Guard->Task)
		{
			Guard->Task->OnSharedFailed(Error);
		}
	});
	FVornicRestManager::Get().ShareContent(Command);
}

// The status text from the service becomes the body of the success message.
void FVornicShareItemTask::OnSharedSuccess(FString StatusCode)
{
	Complete(true);
	VornicAvatarShareTasks::ShowResult(UIManager, TEXT("Success"), StatusCode);
}

// Handles both a refusal by the service and missing package data, with Error as the text shown to
// the user.
void FVornicShareItemTask::OnSharedFailed(const FString& Error)
{
	UE_LOG(LogVornicAvatarShare, Warning, TEXT("The item was not shared: %s"), *FVornicRestManager::DescribeFailure(Error));
	Complete(false, Error);
	VornicAvatarShareTasks::ShowResult(UIManager, TEXT("SharingFailed"), Error);
}
