// One answer of the web service read by the command that asked for it: a local stand-in of the
// service (on 127.0.0.1) answers every request with the input's body, and the input's first byte
// chooses which of the commands that read records (users, avatars, content listings, versions,
// contacts, chats, notifications, devices, lobbies, lessons, ...) sends its request. Every command
// delivers exactly one outcome, success or failure, within the time a request may take.
#include "HAL/GameThread.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicHardwareManager.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// Outcomes delivered for the command of the current input. Global rather than on the stack: an
// outcome that came late would otherwise be counted into a frame that is gone.
struct FOutcome
{
	int32 Delivered = 0;
};
FOutcome GOutcome;

// A command whose success and failure, whatever their arguments, count as its one outcome.
template <typename CommandType>
TSharedPtr<CommandType> Counted(FOutcome& Outcome)
{
	TSharedPtr<CommandType> Command = MakeShared<CommandType>();
	Command->OnSuccess.BindLambda([&Outcome](auto&&...) { ++Outcome.Delivered; });
	Command->OnFailure.BindLambda([&Outcome](auto&&...) { ++Outcome.Delivered; });
	return Command;
}

TSharedPtr<FVRPackageMetaData> Meta()
{
	TSharedPtr<FVRPackageMetaData> Result = MakeShared<FVRPackageMetaData>();
	Result->Guid = TEXT("pk-1");
	Result->ModelType = 2;
	return Result;
}

FVornicRestManager& M()
{
	return FVornicRestManager::Get();
}

using FSend = void (*)(FOutcome&);

// The commands whose answers carry records, each sent with small valid inputs.
const FSend Sends[] = {
	[](FOutcome& O) { auto C = Counted<FUserLoginCommand>(O); C->email = TEXT("a@x"); C->password = TEXT("pw"); M().LoginUser(C); },
	[](FOutcome& O) { auto C = Counted<FGetBrandingData>(O); C->org_code = TEXT("0042"); M().GetBrandingData(C); },
	[](FOutcome& O) { auto C = Counted<FGetUserDataCommand>(O); C->IsActive = true; C->DeviceId = TEXT("dev"); M().GetUserData(C); },
	[](FOutcome& O) { auto C = Counted<FGetAvatarsCommand>(O); C->AvatarType = TEXT("head"); M().GetUserAvatars(C); },
	[](FOutcome& O) { M().GetUserContent(Counted<FGetUserContentCommand>(O)); },
	[](FOutcome& O) { M().GetSharedContent(Counted<FGetSharedContentCommand>(O)); },
	[](FOutcome& O) { M().GetVornicContent(Counted<FGetVornicContentCommand>(O)); },
	[](FOutcome& O) { M().GetStoreContent(Counted<FGetStoreContentCommand>(O)); },
	[](FOutcome& O) { M().GetPurchasedModels(Counted<FGetPurchasedPackagesCommand>(O)); },
	[](FOutcome& O) { auto C = Counted<FGetOnlineContentCommand>(O); C->bUserContent = true; M().GetAllOnlineUserContentGuids(C); },
	[](FOutcome& O) { auto C = Counted<FGetContentCommand>(O); C->ContentGuid = TEXT("g-1"); M().GetContent(C); },
	[](FOutcome& O) { auto C = Counted<FAddContentCommand>(O); C->MetaData = Meta(); M().AddContent(C); },
	[](FOutcome& O) { auto C = Counted<FCanProcessModelCommand>(O); C->MetaData = Meta(); M().CanDownloadModel(C); },
	[](FOutcome& O) { auto C = Counted<FCanProcessModelCommand>(O); C->MetaData = Meta(); C->bAvatar = true; C->AvatarType = TEXT("head"); C->FileSize = 5; M().CanUploadModel(C); },
	[](FOutcome& O) { auto C = Counted<FCanUploadThumbnailCommand>(O); C->FileSize = 10; C->ThumbnailName = TEXT("th"); M().CanUploadThumbnail(C); },
	[](FOutcome& O) { auto C = Counted<FGetSharedWithCommand>(O); C->ContentGuid = TEXT("sw"); M().GetSharedWith(C); },
	[](FOutcome& O) { auto C = Counted<FGetItemVersionsCommand>(O); C->ContentGuid = TEXT("item-1"); M().GetItemVersions(C); },
	[](FOutcome& O) { auto C = Counted<FGetCatalogDataCommand>(O); C->CatalogGuid = TEXT("cat-1"); C->Category = EModelCategory::eVORNIC_MODELS; M().GetCatalogData(C); },
	[](FOutcome& O) { auto C = Counted<FGetCatalogDataCommand>(O); C->CatalogGuid = TEXT("cat-4"); C->Category = EModelCategory::eNONE; M().GetCatalogData(C); },
	[](FOutcome& O) { M().RetrieveUsers(Counted<FRetrieveContactsCommand>(O)); },
	[](FOutcome& O) { M().DisplayBlockedUsers(Counted<FDisplayBlockedUsersCommand>(O)); },
	[](FOutcome& O) { M().GetAiApiKey(Counted<FGetAiApiKeyCommand>(O)); },
	[](FOutcome& O) { M().RefreshChats(Counted<FRefreshChatsCommand>(O)); },
	[](FOutcome& O) { auto C = Counted<FRefreshChatCommand>(O); C->sender = TEXT("s1"); M().RefreshChat(C); },
	[](FOutcome& O) { M().GetNotifications(Counted<FGetNotificationsCommand>(O)); },
	[](FOutcome& O) { auto C = Counted<FGeneratePairingNumberCommand>(O); C->identifier = TEXT("AABB"); M().GeneratePairingNumber(C); },
	[](FOutcome& O) { auto C = Counted<FCheckDeviceCommand>(O); C->identifier = TEXT("AABB"); M().CheckDevice(C); },
	[](FOutcome& O) { M().DisplayDevices(Counted<FDisplayDevicesCommand>(O)); },
	[](FOutcome& O) { M().GetJabberCredentials(Counted<FJabberCredentialsCommand>(O)); },
	[](FOutcome& O) { auto C = Counted<FCreateLobbyCommand>(O); C->name = TEXT("L"); C->network_version = 170000; C->resource = TEXT("res"); M().CreateLobby(C); },
	[](FOutcome& O) { auto C = Counted<FJoinLobbyCommand>(O); C->lobby_guid = TEXT("lob-2"); C->network_version = 170000; C->resource = TEXT("res"); M().JoinLobby(C); },
	[](FOutcome& O) { auto C = Counted<FJoinLobbyFromInviteLinkCommand>(O); C->invitation_link = TEXT("https://inv/1"); C->network_version = 170000; M().JoinLobbyFromInviteLink(C); },
	[](FOutcome& O) { auto C = Counted<FGetScheduledSessionCommand>(O); C->scheduled_session_guid = TEXT("ses-1"); M().GetScheduledSessionStatus(C); },
	[](FOutcome& O) { auto C = Counted<FLMSLoginCommand>(O); C->actor = TEXT("{}"); C->content_guid = TEXT("c"); C->endpoint = TEXT("https://lrs"); C->client_auth = TEXT("Basic a"); M().LMSLogin(C); },
	[](FOutcome& O) { auto C = Counted<FVRLMSLoginCommand>(O); C->content_guid = TEXT("c"); C->lesson_guid = TEXT("l"); M().VRLMSLogin(C); },
	[](FOutcome& O) { M().GetOrgs(Counted<FGetOrgsCommand>(O)); },
	[](FOutcome& O) { M().GetSharedLessons(Counted<FGetSharedLessonsCommand>(O)); },
	[](FOutcome& O) { M().GetUserLessons(Counted<FGetUserLessonsCommand>(O)); },
	[](FOutcome& O) { M().GetDefaultLRS(Counted<FGetDefaultLRSCommand>(O)); },
	[](FOutcome& O) { auto C = Counted<FGetAttributeCommand>(O); C->ContentGuid = TEXT("c"); C->UserId = 7; C->Key = TEXT("k"); M().GetAttribute(C); },
	[](FOutcome& O) { M().GetDynamicAttributesToken(Counted<FGetAttributesTokenCommand>(O)); },
};
constexpr size_t NumSends = sizeof(Sends) / sizeof(Sends[0]);

// Longer than any request of this run takes; a command still without its outcome then never gets one.
constexpr double OutcomeSeconds = 20.0;

VornicTest::FWebServiceStandIn* Service = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	SetGameThread();
	FVornicHardwareManager::Get()->Init();
	Service = new VornicTest::FWebServiceStandIn();
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Service->Origin().c_str()));
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	FVornicRestAPI::Get().SetAccessToken(TEXT("tok-secret"));
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size == 0)
	{
		return 0;
	}
	Service->SetAnswerForAll(200, std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));
	FOutcome& Outcome = GOutcome;
	Outcome.Delivered = 0;
	Sends[Data[0] % NumSends](Outcome);
	if (!VornicTests::PumpUntil([&Outcome] { return Outcome.Delivered > 0; }, OutcomeSeconds))
	{
		std::fprintf(stderr, "command %zu delivered no outcome\n", size_t(Data[0] % NumSends));
		std::abort();
	}
	// A second outcome would come through the same queue: give it the chance to show.
	FGameThreadQueue::Drain();
	if (Outcome.Delivered != 1)
	{
		std::fprintf(stderr, "command %zu delivered %d outcomes\n", size_t(Data[0] % NumSends), Outcome.Delivered);
		std::abort();
	}
	return 0;
}
