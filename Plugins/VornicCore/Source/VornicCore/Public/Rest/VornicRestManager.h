// The command layer: one builder per web-service command. Each builder turns its record into one
// request (method and path from the wire table below) and sends it through FVornicRestAPI; the
// answer handler then calls exactly one of the record's delegates on the game thread. Builders may
// be called from any thread.
#pragma once

#include "CoreMinimal.h"
#include "Containers/ArrayView.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"

// Every request the command layer sends; a command that picks its path or method by an input has
// one entry per choice.
enum class ERestCommand : int32
{
	LoginUser, KeyLoginUser, GuestLogin, KeepLoggedIn, LogoutUser,
	GetBrandingData,
	RegisterUser, ChangePassword, ResetPassword,
	GetUserData, UpdateUserInfo, RemoveUserImage,
	UpdateUserAvatar, SetActiveAvatar, DeactivateAvatar, GetUserAvatars,
	GetUserContent, GetSharedContent, GetStoreSharedContent, GetVornicContent, GetStoreContent, GetPurchasedModels,
	GetAllOnlineUserContentGuids, GetAllOnlineVornicContentGuids,
	AddContent, GetContent, ModifyContent,
	CanDownloadModel, CanUploadModel, CanUploadThumbnail, CanDownloadUrlModel,
	ShareContent, DeleteSharedContent, DeleteOwnContent, GetSharedWith,
	AddModelVersion, GetItemVersions, DeleteVersion,
	GetPublicCatalogData, GetStoreCatalogData, GetPurchasedCatalogData, GetCatalogData,
	AddContact, AddGroup, UpdateGroup, DeleteUser, BlockUser, UnBlockUser, RetrieveUsers, DisplayBlockedUsers,
	AddAiApiKey, GetAiApiKey, RemoveAiApiKey,
	RefreshChats, RefreshChat, SendMessage,
	GetNotifications, UpdateNotificationReadStatus,
	GeneratePairingNumber, CheckDevice, AddDevice, DisplayDevices, UpdateDevice, DeleteDevice, GetJabberCredentials,
	CreateLobby, JoinLobby, JoinLobbyFromInviteLink, EndLobbyGameSession, LeaveLobby, ForceLeaveOldLobbies,
	InviteLobbyMember, KickLobbyMember, UpdateLobbyVRPackage, AllocateLobbyGameServer,
	GetScheduledSessionStatus,
	LMSLogin, VRLMSLogin,
	GetOrgs, SetActiveOrg,
	GetSharedLessons, GetUserLessons,
	GetDefaultLRS,
	SetUserContentAttribute, SetContentAttribute, SetUserAttribute,
	GetUserContentAttribute, GetContentAttribute, GetUserAttribute,
	GetDynamicAttributesToken,
	Count
};

// Method and path of one request; the builder appends an identifier or query value where the
// path ends in "/" or "=". Answer: a record, or a listing that may grow larger.
struct FRestWireFact
{
	ERestCommand Id;
	const TCHAR* Name;
	RequestVerb Verb;
	const TCHAR* Path;
	ERestAnswer Answer = ERestAnswer::Record;
};

class VORNICCORE_API FVornicRestManager
{
public:
	static FVornicRestManager& Get();

	static const FRestWireFact& GetWireFact(ERestCommand Id);
	static TArrayView<const FRestWireFact> GetWireFacts();

	// The content item reader: one item of a listing answer as a new metadata record plus its
	// thumbnail refresh data. Never null.
	TSharedPtr<FModelsRetrievedItem> ProcessContentItem(const TSharedPtr<FJsonObject>& Item, FString ParentGuid, EModelCategory Category);
	// The items of a listing answer, each read by ProcessContentItem (entries that are not objects
	// left out when bSkipNonObjects). The library's package folders are read once for the list.
	TArray<TSharedPtr<FModelsRetrievedItem>> ProcessContentItems(const TArray<TSharedPtr<FJsonValue>>& Values, const FString& ParentGuid,
		EModelCategory Category, bool bSkipNonObjects = false);

	// Sign-in and session.
	void LoginUser(TSharedPtr<FUserLoginCommand> Command);
	void KeyLoginUser(TSharedPtr<FUserKeyLoginCommand> Command);
	void GuestLogin(TSharedPtr<FGuestLoginCommand> Command);
	void KeepLoggedIn(TSharedPtr<FUserKeepLoggedInCommand> Command);
	void LogoutUser(TSharedPtr<FUserLogoutCommand> Command);

	void GetBrandingData(TSharedPtr<FGetBrandingData> Command);

	void RegisterUser(TSharedPtr<FRegisterUserCommand> Command);
	void ChangePassword(TSharedPtr<FChangePasswordCommand> Command);
	void ResetPassword(TSharedPtr<FResetPasswordCommand> Command);

	void GetUserData(TSharedPtr<FGetUserDataCommand> Command);
	void UpdateUserInfo(TSharedPtr<FUpdateUserProfileCommand> Command);
	void RemoveUserImage(TSharedPtr<FRemoveUserImageCommand> Command);

	void UpdateUserAvatar(TSharedPtr<FUpdateUserAvatarCommand> Command);
	void SetActiveAvatar(TSharedPtr<FSetActiveAvatarCommand> Command);
	void DeactivateAvatar(TSharedPtr<FDeactivatetAvatarCommand> Command);
	void GetUserAvatars(TSharedPtr<FGetAvatarsCommand> Command);

	// Content listings.
	void GetUserContent(TSharedPtr<FGetUserContentCommand> Command);
	void GetSharedContent(TSharedPtr<FGetSharedContentCommand> Command);
	void GetStoreSharedContent(TSharedPtr<FGetSharedContentCommand> Command);
	void GetVornicContent(TSharedPtr<FGetVornicContentCommand> Command);
	void GetStoreContent(TSharedPtr<FGetStoreContentCommand> Command);
	void GetPurchasedModels(TSharedPtr<FGetPurchasedPackagesCommand> Command);
	void GetAllOnlineUserContentGuids(TSharedPtr<FGetOnlineContentCommand> Command);

	// Content create, read and modify.
	void AddContent(TSharedPtr<FAddContentCommand> Command);
	void GetContent(TSharedPtr<FGetContentCommand> Command);
	void ModifyContent(TSharedPtr<FModifyContentCommand> Command);

	// Transfer permissions.
	void CanDownloadModel(TSharedPtr<FCanProcessModelCommand> Command);
	void CanUploadModel(TSharedPtr<FCanProcessModelCommand> Command);
	void CanUploadThumbnail(TSharedPtr<FCanUploadThumbnailCommand> Command);
	void CanDownloadUrlModel(TSharedPtr<FCanProcessUrlModelCommand> Command);

	// Sharing and versions.
	void ShareContent(TSharedPtr<FShareContentCommand> Command);
	void DeleteContent(TSharedPtr<FDeleteContentCommand> Command);
	void GetSharedWith(TSharedPtr<FGetSharedWithCommand> Command);
	void AddModelVersion(TSharedPtr<FAddModelVersionCommand> Command);
	void GetItemVersions(TSharedPtr<FGetItemVersionsCommand> Command);
	void DeleteVersion(TSharedPtr<FDeleteVersionCommand> Command);

	void GetCatalogData(TSharedPtr<FGetCatalogDataCommand> Command);

	// Contacts, groups and blocking.
	void AddContact(TSharedPtr<FAddContactCommand> Command);
	void AddGroup(TSharedPtr<FAddGroupCommand> Command);
	void UpdateGroup(TSharedPtr<FUpdateGroupCommand> Command);
	void DeleteUser(TSharedPtr<FDeleteUserOrGroupCommand> Command);
	void BlockUser(TSharedPtr<FBlockUserCommand> Command);
	void UnBlockUser(TSharedPtr<FBlockUserCommand> Command);
	void RetrieveUsers(TSharedPtr<FRetrieveContactsCommand> Command);
	void DisplayBlockedUsers(TSharedPtr<FDisplayBlockedUsersCommand> Command);

	void AddAiApiKey(TSharedPtr<FAddAiApiKeyCommand> Command);
	void GetAiApiKey(TSharedPtr<FGetAiApiKeyCommand> Command);
	void RemoveAiApiKey(TSharedPtr<FRemoveAiApiKeyCommand> Command);

	void RefreshChats(TSharedPtr<FRefreshChatsCommand> Command);
	void RefreshChat(TSharedPtr<FRefreshChatCommand> Command);
	void SendMessage(TSharedPtr<FSendMessageCommand> Command);

	void GetNotifications(TSharedPtr<FGetNotificationsCommand> Command);
	void UpdateNotificationReadStatus(TSharedPtr<FUpdateNotificationReadStatusCommand> Command);

	// Devices, pairing and chat credentials.
	void GeneratePairingNumber(TSharedPtr<FGeneratePairingNumberCommand> Command);
	void CheckDevice(TSharedPtr<FCheckDeviceCommand> Command);
	void AddDevice(TSharedPtr<FAddDeviceCommand> Command);
	void DisplayDevices(TSharedPtr<FDisplayDevicesCommand> Command);
	void UpdateDevice(TSharedPtr<FUpdateDeviceCommand> Command);
	void DeleteDevice(TSharedPtr<FUpdateDeviceCommand> Command);
	void GetJabberCredentials(TSharedPtr<FJabberCredentialsCommand> Command);

	// Lobbies and scheduled sessions.
	void CreateLobby(TSharedPtr<FCreateLobbyCommand> Command);
	void JoinLobby(TSharedPtr<FJoinLobbyCommand> Command);
	void JoinLobbyFromInviteLink(TSharedPtr<FJoinLobbyFromInviteLinkCommand> Command);
	void EndLobbyGameSession(TSharedPtr<FLobbyGameSessionCommand> Command);
	void LeaveLobby(TSharedPtr<FLeaveLobbyCommand> Command);
	void ForceLeaveOldLobbies(TSharedPtr<FForceLeaveOldLobbiesCommand> Command);
	void InviteLobbyMember(TSharedPtr<FInviteLobbyMemberCommand> Command);
	void KickLobbyMember(TSharedPtr<FKickLobbyMemberCommand> Command);
	void UpdateLobbyVRPackage(TSharedPtr<FUpdateLobbyVRPackageCommand> Command);
	void AllocateLobbyGameServer(TSharedPtr<FAllocateLobbyGameServerCommand> Command);
	void GetScheduledSessionStatus(TSharedPtr<FGetScheduledSessionCommand> Command);

	// Learning system, organisations, lessons, record store, training attributes.
	void LMSLogin(TSharedPtr<FLMSLoginCommand> Command);
	void VRLMSLogin(TSharedPtr<FVRLMSLoginCommand> Command);
	void GetOrgs(TSharedPtr<FGetOrgsCommand> Command);
	void SetActiveOrg(TSharedPtr<FSetActiveOrgCommand> Command);
	void GetSharedLessons(TSharedPtr<FGetSharedLessonsCommand> Command);
	void GetUserLessons(TSharedPtr<FGetUserLessonsCommand> Command);
	void GetDefaultLRS(TSharedPtr<FGetDefaultLRSCommand> Command);
	void SetAttribute(TSharedPtr<FSetAttributeCommand> Command);
	void GetAttribute(TSharedPtr<FGetAttributeCommand> Command);
	void GetDynamicAttributesToken(TSharedPtr<FGetAttributesTokenCommand> Command);

	// The key that the link check sends ([VornicRest] CanDownloadSecretKey, else the built-in text).
	static FString GetCanDownloadSecretKey();
	// RFC 3986 percent-encoding of one path segment or query value (UTF-8).
	static FString PercentEncode(const FString& Value);
	// A command's failure text for a log line: the web service's code or message (without the
	// secrets it may repeat), or for the empty text of a request that got no answer, what happened
	// and what to check.
	static FString DescribeFailure(const FString& Failure);

private:
	FVornicRestManager() = default;
};
