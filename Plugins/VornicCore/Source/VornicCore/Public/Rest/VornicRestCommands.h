// Command records of the web-service client and the answer records they deliver. A caller makes
// a record with MakeShared, fills its inputs, binds OnSuccess / OnFailure and hands it to the
// matching builder of FVornicRestManager; exactly one delegate is then called, on the game thread.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Math/Color.h"
#include "Misc/DateTime.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicLMSTypes.h"
#include "VornicCoreEnums.h"

// ---- answer records ----

// One library item of a listing answer.
struct VORNICCORE_API FModelsRetrievedItem
{
	// Starts null, so test it before reading. The record is shared: a handler that keeps the item
	// and later edits the metadata changes it for every other holder of the same pointer.
	TSharedPtr<FVRPackageMetaData> MetaData;
	FString ThumbnailUrl;
	int32 ThumbnailSize = 0;
	// Starts at 0, so an item whose answer gave no count reads the same as one with no attempts
	// left. FLessonData carries a count of its own, and nothing here keeps the two equal.
	int32 RemainingAttempts = 0;
	bool bUpdateThumbnail = false;
	bool bHas360 = false;
	bool bHasVR = false;
};

// Each colour is paired with a bHas flag of the same name. FColor's default constructor leaves its
// channels unset, so read a colour only after its flag is found true, and set both together when
// filling the record.
struct VORNICCORE_API FBrandingColors
{
	FColor BackgroundColor;
	FColor PanelsColor;
	FColor InactiveColor;
	FColor PrimaryColor;
	FColor SecondaryColor;
	FColor ButtonsColor;
	FColor PanelsTitleBgColor;
	FColor ModelsColor;
	// All flags start false, so a fresh record claims no colour at all. A receiver can then keep
	// its own colour for each one the branding leaves out, and black remains usable as a real
	// value.
	bool bHasBackgroundColor = false;
	bool bHasPanelsColor = false;
	bool bHasInactiveColor = false;
	bool bHasPrimaryColor = false;
	bool bHasSecondaryColor = false;
	bool bHasButtonsColor = false;
	bool bHasPanelsTitleBgColor = false;
	bool bHasModelsColor = false;
};

// The numbers match FContactParent::Type, where 0 is a group and 1 a contact. Keep the two in step
// when adding or renumbering a value.
enum class EContactType : int32
{
	Group = 0,
	Contact = 1,
};

// A node of a tree held together by shared pointers running from parent to child. A node must not
// appear among its own descendants: such a ring would keep itself alive and a recursive walk would
// not end.
struct VORNICCORE_API FUserListItem
{
	FString Guid;
	FString Name;
	FString Detail;
	TArray<TSharedPtr<FUserListItem>> Children;
	// Starts as Contact, which is not the enum's zero value, so code that builds a group entry has
	// to set Group itself.
	EContactType Type = EContactType::Contact;
};

// Base of the contact-list entries; Type 0 marks a group, 1 a contact. Convert with AsContactItem /
// AsGroupItem, which check the record's real kind as well as Type.
struct VORNICCORE_API FContactParent
{
	// Starts at 0, the group value, in both derived records, and neither constructor changes it.
	// Code that makes an FContactItem sets it to 1; until then AsContactItem gives null for that
	// entry.
	int32 Type = 0;

protected:
	// The real kind of the record, apart from the public Type that outside code can write. The
	// base has no virtual function, so dynamic_cast cannot tell the two records apart and this
	// value does it instead.
	enum class ERecordKind : uint8 { Contact, Group };
	// Taking the kind as an argument removes the default constructor, so each derived record must
	// name its kind. Being protected, it also keeps outside code from making a bare FContactParent
	// that is neither contact nor group.
	explicit FContactParent(ERecordKind InKind) : RecordKind(InKind) {}
	ERecordKind RecordKind;
	// RecordKind is protected, so the two free conversion functions need friendship to read it. A
	// further derived record would need its own ERecordKind value and its own conversion function.
	friend struct FContactItem;
	friend struct FGroupItem;
	friend VORNICCORE_API TSharedPtr<struct FContactItem> AsContactItem(const TSharedPtr<FContactParent>&);
	friend VORNICCORE_API TSharedPtr<struct FGroupItem> AsGroupItem(const TSharedPtr<FContactParent>&);
};

// The inheritance is public, as a struct's is by default, so a shared pointer to this record
// converts to one to FContactParent. The base needs no virtual destructor for that: a TSharedPtr
// made for the derived type still destroys the derived type.
struct VORNICCORE_API FContactItem : FContactParent
{
	FContactItem() : FContactParent(ERecordKind::Contact) {}
	FString name;
	FString guid;
	FString email;
	FString user_guid;
};

struct VORNICCORE_API FGroupItem : FContactParent
{
	FGroupItem() : FContactParent(ERecordKind::Group) {}
	FString name;
	FString guid;
	// Holds contacts and not FContactParent entries, so a group cannot contain another group and
	// its members are read without a conversion.
	TArray<TSharedPtr<FContactItem>> contacts;
};

// Null unless the entry is a contact (Type 1) / a group (Type 0) of that kind.
VORNICCORE_API TSharedPtr<FContactItem> AsContactItem(const TSharedPtr<FContactParent>& Entry);
// Checking both values matters because Type defaults to 0. An FContactItem whose Type was left at
// 0 passes the number test for a group, but its RecordKind is Contact, so the result is null and
// not a wrong cast.
VORNICCORE_API TSharedPtr<FGroupItem> AsGroupItem(const TSharedPtr<FContactParent>& Entry);

// An entry of the chat overview, delivered by FVornicRestChatsDelegate. The messages themselves
// come as FMessageDetails through FVornicRestChatDelegate, whose name differs by one letter.
struct VORNICCORE_API FMessageHeader
{
	FString sender_id;
	FString sender;
	int32 count_messages = 0;
};

struct VORNICCORE_API FMessageDetails
{
	FString sender_id;
	FString created_date;
	FString message_text;
};

// Message is the zero value, so a variable of this type that is zeroed and never assigned reads as
// a message. FNotificationItem avoids that with an explicit default.
enum class ENotificationKind : int32
{
	Message = 0,
	Share = 1,
	Other = 2,
	// "lobby_invitation" and "web_collab_invitation": an invitation into a collaboration lobby; the
	// reference id is the lobby.
	Invitation = 3,
	ScheduledSession = 4,
};

struct VORNICCORE_API FNotificationItem
{
	FString sender_name;
	FString notification_guid;
	FString ref_notification_id;
	bool is_read = false;
	FString created_date;
	// Kept beside the text in created_date. The two are independent fields, so code that changes
	// one has to change the other as well.
	FDateTime CreatedDateTime;
	FString expiration_date;
	// Starts as Other, so a notification whose kind was not recognised or not filled in is not
	// handled as a message, a share or an invitation.
	ENotificationKind Kind = ENotificationKind::Other;
	// Set with is_read once the viewer has dealt with the notification.
	bool bHandled = false;
};

struct VORNICCORE_API FDeviceItem
{
	FString name;
	FString guid;
};

struct VORNICCORE_API FScheduledSessionData
{
	FString ref_creator;
	// Three separate FDateTime values. An FDateTime always includes a day, so from_time and
	// to_time have a date part too; find out how they are filled before comparing them with
	// scheduled_date.
	FDateTime scheduled_date;
	FDateTime from_time;
	FDateTime to_time;
	FString title;
	FString ref_content;
	FString lobby_guid;
	TArray<FString> invited_users;
};

struct VORNICCORE_API FOrgData
{
	FString OrgGuid;
	FString OrgName;
};

// Declared ahead because FCourseData lists lessons before FLessonData is defined. A TSharedPtr to
// an incomplete type is enough for that member.
struct FLessonData;

// A course is itself a library item, with its lessons listed beside it. Item starts null and
// Lessons starts empty, and a course without lessons is a valid record.
struct VORNICCORE_API FCourseData
{
	TSharedPtr<FModelsRetrievedItem> Item;
	TArray<TSharedPtr<FLessonData>> Lessons;
};

struct VORNICCORE_API FLessonData
{
	TSharedPtr<FModelsRetrievedItem> Item;
	// Separate from Item->RemainingAttempts: setting one leaves the other untouched, so choose the
	// counter deliberately when showing or testing attempts.
	int32 RemainingAttempts = 0;
};

// The key is a shared pointer, so TMap hashes and compares the address and not OrgGuid. Two
// FOrgData objects with the same OrgGuid are two keys, and looking up with a newly made FOrgData
// finds nothing. To find an organisation by guid, walk the entries and compare OrgGuid.
typedef TMap<TSharedPtr<FOrgData>, TArray<TSharedPtr<FCourseData>>> FSharedLessonsMap;

// ---- delegate shapes ----

DECLARE_DELEGATE_OneParam(FVornicRestFailureDelegate, const FString& /* ErrorCode */);
DECLARE_DELEGATE(FVornicRestVoidDelegate);
DECLARE_DELEGATE_OneParam(FVornicRestStringDelegate, const FString&);
// The meaning of the two texts depends on the command that uses the delegate. Both have the same
// type, so swapped arguments compile without complaint.
DECLARE_DELEGATE_TwoParams(FVornicRestTwoStringsDelegate, const FString&, const FString&);
// Shared by the AI key and learning record store commands, which give the three texts different
// meanings. A handler written for one must not be bound to the other.
DECLARE_DELEGATE_ThreeParams(FVornicRestThreeStringsDelegate, const FString&, const FString&, const FString&);
// User guid, access token, chat user, chat password.
DECLARE_DELEGATE_FourParams(FVornicRestLoginDelegate, const FString&, const FString&, const FString&, const FString&);
// Collaboration tab, catalogs tab, models tab, key expiration date, organisation code, colours, logo URL.
DECLARE_DELEGATE_SevenParams(FVornicRestBrandingDelegate, bool, bool, bool, const FString&, const FString&, FBrandingColors, const FString&);
DECLARE_DELEGATE_OneParam(FVornicRestUserInfoDelegate, TSharedPtr<FUserInfo>);
// A list of avatars followed by one more avatar on its own. That second value is a pointer that
// may be null, so test it before use.
DECLARE_DELEGATE_TwoParams(FVornicRestAvatarsDelegate, const TArray<TSharedPtr<FAvatarData>>&, TSharedPtr<FAvatarData>);
// Serves the five content listings and the catalog data command, so one handler can be bound to
// several of them. The array arrives by reference: copy it, or the pointers in it, to keep the
// items after the handler returns.
DECLARE_DELEGATE_OneParam(FVornicRestItemsDelegate, const TArray<TSharedPtr<FModelsRetrievedItem>>&);
// User items, shared items, public models, versions, purchases, store items.
DECLARE_DELEGATE_SixParams(FVornicRestGuidListsDelegate, const TArray<FString>&, const TArray<FString>&, const TArray<FString>&,
	const TArray<FString>&, const TArray<FString>&, const TArray<FString>&);
DECLARE_DELEGATE_OneParam(FVornicRestMetaDataDelegate, TSharedPtr<FVRPackageMetaData>);
// Access key id, secret access key, region, bucket, object key, the package.
DECLARE_DELEGATE_SixParams(FVornicRestGrantDelegate, const FString&, const FString&, const FString&, const FString&, const FString&, TSharedPtr<FVRPackageMetaData>);
// One value shorter than FVornicRestGrantDelegate, as no package record is handed over. All the
// values are texts, so a wrong order in a handler is not caught by the compiler.
DECLARE_DELEGATE_FiveParams(FVornicRestThumbnailGrantDelegate, const FString&, const FString&, const FString&, const FString&, const FString&);
DECLARE_DELEGATE_TwoParams(FVornicRestSharedWithDelegate, const TArray<TSharedPtr<FUserListItem>>&, bool);
DECLARE_DELEGATE_OneParam(FVornicRestVersionsDelegate, const TArray<TSharedPtr<FVersionInfo>>&);
// Groups and contacts arrive mixed in one list under their base type. Pass each entry through
// AsGroupItem or AsContactItem and skip the null result.
DECLARE_DELEGATE_OneParam(FVornicRestContactsDelegate, const TArray<TSharedPtr<FContactParent>>&);
// Blocked users are plain contacts, so unlike the contact list this one needs no conversion.
DECLARE_DELEGATE_OneParam(FVornicRestBlockedDelegate, const TArray<TSharedPtr<FContactItem>>&);
DECLARE_DELEGATE_OneParam(FVornicRestChatsDelegate, const TArray<TSharedPtr<FMessageHeader>>&);
DECLARE_DELEGATE_OneParam(FVornicRestChatDelegate, const TArray<TSharedPtr<FMessageDetails>>&);
DECLARE_DELEGATE_OneParam(FVornicRestNotificationsDelegate, const TArray<TSharedPtr<FNotificationItem>>&);
DECLARE_DELEGATE_OneParam(FVornicRestIntDelegate, int32);
// Error code, and true when the request itself failed (no connection, HTTP error status).
DECLARE_DELEGATE_TwoParams(FVornicRestCheckDeviceFailureDelegate, const FString&, bool);
DECLARE_DELEGATE_OneParam(FVornicRestDevicesDelegate, const TArray<TSharedPtr<FDeviceItem>>&);
DECLARE_DELEGATE_TwoParams(FVornicRestLobbyDelegate, TSharedPtr<FJsonObject>, FDateTime);
// The session is passed by value, so a handler owns its copy and may keep or change it freely.
DECLARE_DELEGATE_OneParam(FVornicRestScheduledSessionDelegate, FScheduledSessionData);
// Authorisation, endpoint, content title, learning-system version.
DECLARE_DELEGATE_FourParams(FVornicRestDEZLoginDelegate, const FString&, const FString&, const FString&, int32);
// Authorisation, endpoint, content title, actor JSON text, learning-system version.
DECLARE_DELEGATE_FiveParams(FVornicRestVRLoginDelegate, const FString&, const FString&, const FString&, const FString&, int32);
// Used by both learning-system commands. The last value tells which kind of sign-in failed, so a
// handler bound to both can tell a launch from a lesson started in the viewer.
DECLARE_DELEGATE_ThreeParams(FVornicRestLMSFailureDelegate, const FString&, bool, EVornicLMSError);
DECLARE_DELEGATE_OneParam(FVornicRestOrgsDelegate, const TArray<TSharedPtr<FOrgData>>&);
DECLARE_DELEGATE_OneParam(FVornicRestSharedLessonsDelegate, const FSharedLessonsMap&);
DECLARE_DELEGATE_OneParam(FVornicRestCoursesDelegate, const TArray<TSharedPtr<FCourseData>>&);

// ---- command records (inputs, OnSuccess, OnFailure, extra members) ----

// Sign-in and session.
struct FUserLoginCommand { FString email; FString password; FVornicRestLoginDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// All four sign-in commands, by email, key, guest link or kept session, report through the same
// success delegate, so the code that follows a sign-in can be written once.
struct FUserKeyLoginCommand { FString key; FVornicRestLoginDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGuestLoginCommand { FString name; FString email; FString invitation_link; FVornicRestLoginDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FUserKeepLoggedInCommand { FString guid; FString device_id; FString pairing_identifier; FVornicRestLoginDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FUserLogoutCommand { FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; bool bRetryWithoutIdentifier = false; };

// Branding.
struct FGetBrandingData { FString org_code; FVornicRestBrandingDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Registration and passwords.
struct FRegisterUserCommand { FString Name; FString Email; FString Password; FString ConfirmPassword; FString Source; FString SourceId; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FChangePasswordCommand { FString CurrentPassword; FString NewPassword; FString ConfirmPassword; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FResetPasswordCommand { FString Email; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// User data and profile.
// AccessToken: the bearer the record is read with; empty for the session's own.
struct FGetUserDataCommand { bool IsActive = false; bool IsPaired = false; FString DeviceId; FString AccessToken; FVornicRestUserInfoDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// bThumbnailChanged is separate from ThumbGuid because an empty guid alone cannot say whether the
// picture was removed or just not touched. It starts false, so set it along with a new ThumbGuid.
struct FUpdateUserProfileCommand { FString Name; FString About; FString ThumbGuid; bool bThumbnailChanged = false; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FRemoveUserImageCommand { FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Avatars.
struct FUpdateUserAvatarCommand { FString ResourceGuid; FString AvatarName; FString ThumbnailFile; FString AvatarType; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FSetActiveAvatarCommand { FString AvatarGuid; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// Names the avatar by its place, such as "head" or "left_hand", whereas FSetActiveAvatarCommand
// names it by guid. Both are texts, so passing the wrong one compiles.
struct FDeactivatetAvatarCommand { FString AvatarType; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGetAvatarsCommand { FString AvatarType; FVornicRestAvatarsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Content listings.
struct FGetUserContentCommand { FVornicRestItemsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// The listing commands have the same members but stay separate types. Each goes to its own
// builder, and the compiler rejects a record handed to the wrong one.
struct FGetSharedContentCommand { FVornicRestItemsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGetVornicContentCommand { FVornicRestItemsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGetStoreContentCommand { FVornicRestItemsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGetPurchasedPackagesCommand { FVornicRestItemsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// ListsPresent is filled before OnSuccess: bit N is set when the answer named list N (in the order
// of the delegate's lists) at all, so that a caller can tell a missing list from an empty one.
struct FGetOnlineContentCommand { bool bUserContent = false; uint8 ListsPresent = 0; FVornicRestGuidListsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Content create, read and modify.
struct FAddContentCommand { TSharedPtr<FVRPackageMetaData> MetaData; FVornicRestMetaDataDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGetContentCommand { FString ContentGuid; FVornicRestMetaDataDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FModifyContentCommand { TSharedPtr<FVRPackageMetaData> MetaData; bool bUpdateThumbnail = false; TArray<FString> CatalogGuids; FVornicRestMetaDataDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Transfer permissions. FileSize is 64-bit so that files of 2 GiB and more are carried whole.
struct FCanProcessModelCommand
{
	TSharedPtr<FVRPackageMetaData> MetaData;
	// Goes with VersionGuid, as bAvatar goes with AvatarType. The flag and its text are set
	// separately, so fill both when either case applies.
	bool bVersion = false;
	bool bAvatar = false;
	// In bytes. A 3 GiB archive is 3,221,225,472 bytes, above the int32 limit of 2,147,483,647, so
	// do not pass this through an int32 on the way to FProcessModelCommand::FileSize.
	int64 FileSize = 0;
	FString AvatarType;
	FString VersionGuid;
	// The first two values it delivers are credentials; like those in FProcessModelCommand, they
	// belong in memory and must stay out of logs.
	FVornicRestGrantDelegate OnSuccess;
	FVornicRestFailureDelegate OnFailure;
};
// Success carries no value: the call of OnSuccess is itself the permission.
struct FCanProcessUrlModelCommand { FString Url; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FCanUploadThumbnailCommand { int64 FileSize = 0; FString ThumbnailName; FVornicRestThumbnailGrantDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Sharing.
struct FShareContentCommand { TMap<FString, EContactType> Contacts; FString ContentGuid; FString LessonGuid; bool bHasPermission = false; bool bIsOffline = false; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// Category starts as eUSER, so a caller deleting an item of another category has to set it.
struct FDeleteContentCommand { FString ContactGuid; FString ContentGuid; EModelCategory Category = EModelCategory::eUSER; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGetSharedWithCommand { FString ContentGuid; FVornicRestSharedWithDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Versions.
struct FAddModelVersionCommand { FString ContentGuid; FString Name; FString ResourceFile; FString ResourceType; FString VersionGuid; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGetItemVersionsCommand { FString ContentGuid; FVornicRestVersionsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FDeleteVersionCommand { FString VersionGuid; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Catalog data.
struct FGetCatalogDataCommand { FString CatalogGuid; EModelCategory Category = EModelCategory::eUSER; FVornicRestItemsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Contacts, groups and blocking.
struct FAddContactCommand { TArray<FString> emails; FString group_guid; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FAddGroupCommand { FString name; TArray<FString> contacts; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FUpdateGroupCommand { FString name; FString guid; TArray<FString> contacts; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// bIsContact starts false, so a record with just a guid asks for a group to be deleted. Set it to
// true whenever the guid is a contact's.
struct FDeleteUserOrGroupCommand { bool bIsContact = false; FString guid; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FBlockUserCommand { FString email; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FRetrieveContactsCommand { FVornicRestContactsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FDisplayBlockedUsersCommand { FVornicRestBlockedDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// AI keys.
struct FAddAiApiKeyCommand { FString api_key; FString provider; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGetAiApiKeyCommand { FVornicRestThreeStringsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FRemoveAiApiKeyCommand { FString api_key; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Chat.
struct FRefreshChatsCommand { FVornicRestChatsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FRefreshChatCommand { FString sender; FVornicRestChatDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// contact_type is free text here and not an EContactType, so the compiler does not check its
// spelling.
struct FSendMessageCommand { FString contact_type; FString contact_guid; FString message; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Notifications.
struct FGetNotificationsCommand { FVornicRestNotificationsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FUpdateNotificationReadStatusCommand { FString notification_guid; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Devices, pairing and chat credentials.
struct FGeneratePairingNumberCommand { FString identifier; FVornicRestIntDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// Its failure delegate has an extra flag, which lets the caller tell a refusal by the service from
// a request that never got a proper answer and may be worth repeating.
struct FCheckDeviceCommand { FString identifier; FVornicRestStringDelegate OnSuccess; FVornicRestCheckDeviceFailureDelegate OnFailure; };
// The number is an int32, so leading zeros are not kept: 0042 typed by a user becomes 42.
struct FAddDeviceCommand { int32 number = 0; FString name; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FUpdateDeviceCommand { FString name; FString guid; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FDisplayDevicesCommand { FVornicRestDevicesDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FJabberCredentialsCommand { FVornicRestTwoStringsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Lobbies.
struct FCreateLobbyCommand { FString name; int32 network_version = 0; FString resource; FString scheduled_session_guid; FVornicRestLobbyDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FJoinLobbyCommand { FString lobby_guid; int32 network_version = 0; FString resource; FVornicRestLobbyDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FJoinLobbyFromInviteLinkCommand { FString invitation_link; int32 network_version = 0; FString resource; FVornicRestLobbyDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FLobbyGameSessionCommand { FString lobby_guid; FString game_session_guid; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FLeaveLobbyCommand { FString lobby_guid; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// Takes no lobby guid, unlike FLeaveLobbyCommand, so the caller cannot limit it to one lobby
// through this record.
struct FForceLeaveOldLobbiesCommand { FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FInviteLobbyMemberCommand { FString lobby_guid; FString invited_user; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FKickLobbyMemberCommand { FString lobby_guid; FString user_guid; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FUpdateLobbyVRPackageCommand { FString lobby_guid; FString vrpackage_guid; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FAllocateLobbyGameServerCommand { FString lobby_guid; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Scheduled sessions.
struct FGetScheduledSessionCommand { FString scheduled_session_guid; FVornicRestScheduledSessionDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Learning-system sign-in.
struct FLMSLoginCommand { FString actor; FString content_guid; FString lesson_guid; FString endpoint; FString client_auth; FVornicRestDEZLoginDelegate OnSuccess; FVornicRestLMSFailureDelegate OnFailure; };
struct FVRLMSLoginCommand { FString content_guid; FString lesson_guid; FString org_guid; bool save_student_to_course = false; bool check_attempts = false; FVornicRestVRLoginDelegate OnSuccess; FVornicRestLMSFailureDelegate OnFailure; };

// Organisations, lessons, learning record store.
struct FGetOrgsCommand { FVornicRestOrgsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FSetActiveOrgCommand { FString OrgGuid; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
struct FGetSharedLessonsCommand { FVornicRestSharedLessonsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// Delivers a flat list of courses, while FGetSharedLessonsCommand delivers courses grouped by
// organisation.
struct FGetUserLessonsCommand { FVornicRestCoursesDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// Endpoint, API key, secret key.
struct FGetDefaultLRSCommand { FVornicRestThreeStringsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };

// Training attributes.
struct FSetAttributeCommand { FString ContentGuid; int32 UserId = -1; FString Key; FString Value; bool bUserRequired = false; FVornicRestVoidDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// UserId starts at -1 and not 0, so an id that was never set differs from the 0 that an unfilled
// FUserInfo::UserId holds. Use the same ContentGuid, UserId and Key as in FSetAttributeCommand to
// address the same attribute.
struct FGetAttributeCommand { FString ContentGuid; int32 UserId = -1; FString Key; bool bUserRequired = false; FVornicRestStringDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
// Access token, service address.
struct FGetAttributesTokenCommand { FVornicRestTwoStringsDelegate OnSuccess; FVornicRestFailureDelegate OnFailure; };
