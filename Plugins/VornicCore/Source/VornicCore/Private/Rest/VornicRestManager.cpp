// The command layer's shared parts (wire table, readers) and the account commands: sign-in,
// branding, registration, profile and avatars.
#include "Rest/VornicRestManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/DateTime.h"
#include "VornicRestInternal.h"
#include "Misc/Redaction.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace VornicRest;

namespace
{
	using V = RequestVerb;
	using C = ERestCommand;
	constexpr ERestAnswer L = ERestAnswer::List;

	// Method and path of every request of the command layer, in the order of ERestCommand; L marks
	// the listings, whose answers may be larger than a record's.
	const FRestWireFact WireFacts[] = {
		{C::LoginUser, TEXT("LoginUser"), V::POST, TEXT("/user/v4/login")},
		{C::KeyLoginUser, TEXT("KeyLoginUser"), V::POST, TEXT("/user/key/login")},
		{C::GuestLogin, TEXT("GuestLogin"), V::POST, TEXT("/lobby/web/guest/login")},
		{C::KeepLoggedIn, TEXT("KeepLoggedIn"), V::POST, TEXT("/user/v1/keep/me")},
		{C::LogoutUser, TEXT("LogoutUser"), V::POST, TEXT("/user/logout")},
		{C::GetBrandingData, TEXT("GetBrandingData"), V::POST, TEXT("/branding/display")},
		{C::RegisterUser, TEXT("RegisterUser"), V::POST, TEXT("/user/v1/register")},
		{C::ChangePassword, TEXT("ChangePassword"), V::PUT, TEXT("/user/update/password")},
		{C::ResetPassword, TEXT("ResetPassword"), V::POST, TEXT("/user/reset/password")},
		{C::GetUserData, TEXT("GetUserData"), V::GET, TEXT("/user/display")},
		{C::UpdateUserInfo, TEXT("UpdateUserInfo"), V::PUT, TEXT("/user/update/profile")},
		{C::RemoveUserImage, TEXT("RemoveUserImage"), V::DELETE, TEXT("/user/delete/thumbnail")},
		{C::UpdateUserAvatar, TEXT("UpdateUserAvatar"), V::POST, TEXT("/avatar/create")},
		{C::SetActiveAvatar, TEXT("SetActiveAvatar"), V::POST, TEXT("/avatar/set/active")},
		{C::DeactivateAvatar, TEXT("DeactivateAvatar"), V::POST, TEXT("/avatar/deactivate")},
		{C::GetUserAvatars, TEXT("GetUserAvatars"), V::GET, TEXT("/avatar/display/"), L},
		{C::GetUserContent, TEXT("GetUserContent"), V::GET, TEXT("/catalog/item/display/v1"), L},
		{C::GetSharedContent, TEXT("GetSharedContent"), V::GET, TEXT("/shared/content/v1"), L},
		{C::GetStoreSharedContent, TEXT("GetStoreSharedContent"), V::GET, TEXT("/store/shared/content"), L},
		{C::GetVornicContent, TEXT("GetVornicContent"), V::PATCH, TEXT("/vornic/models"), L},
		{C::GetStoreContent, TEXT("GetStoreContent"), V::GET, TEXT("/store/vrpackage/display/all"), L},
		{C::GetPurchasedModels, TEXT("GetPurchasedModels"), V::GET, TEXT("/store/purchased_vrpackages/display"), L},
		{C::GetAllOnlineUserContentGuids, TEXT("GetAllOnlineUserContentGuids"), V::GET, TEXT("/content/user/display/v2"), L},
		{C::GetAllOnlineVornicContentGuids, TEXT("GetAllOnlineVornicContentGuids"), V::GET, TEXT("/vornic/contents/list"), L},
		{C::AddContent, TEXT("AddContent"), V::POST, TEXT("/content/create")},
		{C::GetContent, TEXT("GetContent"), V::GET, TEXT("/item/display/")},
		{C::ModifyContent, TEXT("ModifyContent"), V::PUT, TEXT("/content/modify/")},
		{C::CanDownloadModel, TEXT("CanDownloadModel"), V::POST, TEXT("/content/upload/download")},
		{C::CanUploadModel, TEXT("CanUploadModel"), V::POST, TEXT("/content/upload/download")},
		{C::CanUploadThumbnail, TEXT("CanUploadThumbnail"), V::POST, TEXT("/content/upload/download")},
		{C::CanDownloadUrlModel, TEXT("CanDownloadUrlModel"), V::POST, TEXT("/content/can/download")},
		{C::ShareContent, TEXT("ShareContent"), V::POST, TEXT("/shared/add")},
		{C::DeleteSharedContent, TEXT("DeleteSharedContent"), V::PATCH, TEXT("/shared/delete")},
		{C::DeleteOwnContent, TEXT("DeleteOwnContent"), V::PUT, TEXT("/content/delete")},
		{C::GetSharedWith, TEXT("GetSharedWith"), V::GET, TEXT("/user/shared/v1/"), L},
		{C::AddModelVersion, TEXT("AddModelVersion"), V::POST, TEXT("/version/add")},
		{C::GetItemVersions, TEXT("GetItemVersions"), V::GET, TEXT("/version/display/"), L},
		{C::DeleteVersion, TEXT("DeleteVersion"), V::DELETE, TEXT("/version/delete/")},
		{C::GetPublicCatalogData, TEXT("GetPublicCatalogData"), V::GET, TEXT("/public/catalog/display/"), L},
		{C::GetStoreCatalogData, TEXT("GetStoreCatalogData"), V::GET, TEXT("/store/catalog/contents/display/"), L},
		{C::GetPurchasedCatalogData, TEXT("GetPurchasedCatalogData"), V::GET, TEXT("/store/catalogs/display/"), L},
		{C::GetCatalogData, TEXT("GetCatalogData"), V::GET, TEXT("/catalog/v1/display/"), L},
		{C::AddContact, TEXT("AddContact"), V::POST, TEXT("/contacts/create")},
		{C::AddGroup, TEXT("AddGroup"), V::POST, TEXT("/group/create")},
		{C::UpdateGroup, TEXT("UpdateGroup"), V::POST, TEXT("/group/modify")},
		{C::DeleteUser, TEXT("DeleteUser"), V::PATCH, TEXT("/group/contact/remove/")},
		{C::BlockUser, TEXT("BlockUser"), V::POST, TEXT("/user/block")},
		{C::UnBlockUser, TEXT("UnBlockUser"), V::PATCH, TEXT("/user/block/remove")},
		{C::RetrieveUsers, TEXT("RetrieveUsers"), V::GET, TEXT("/retrieve/contacts"), L},
		{C::DisplayBlockedUsers, TEXT("DisplayBlockedUsers"), V::GET, TEXT("/user/block/display"), L},
		{C::AddAiApiKey, TEXT("AddAiApiKey"), V::POST, TEXT("/api/key/add")},
		{C::GetAiApiKey, TEXT("GetAiApiKey"), V::GET, TEXT("/api/key/display")},
		{C::RemoveAiApiKey, TEXT("RemoveAiApiKey"), V::DELETE, TEXT("/api/key/delete")},
		{C::RefreshChats, TEXT("RefreshChats"), V::GET, TEXT("/message/display"), L},
		{C::RefreshChat, TEXT("RefreshChat"), V::PUT, TEXT("/message/display"), L},
		{C::SendMessage, TEXT("SendMessage"), V::POST, TEXT("/message/send")},
		{C::GetNotifications, TEXT("GetNotifications"), V::GET, TEXT("/notification/display"), L},
		{C::UpdateNotificationReadStatus, TEXT("UpdateNotificationReadStatus"), V::PUT, TEXT("/notification/update")},
		{C::GeneratePairingNumber, TEXT("GeneratePairingNumber"), V::PATCH, TEXT("/device/generate")},
		{C::CheckDevice, TEXT("CheckDevice"), V::PATCH, TEXT("/device/check")},
		{C::AddDevice, TEXT("AddDevice"), V::POST, TEXT("/device/add")},
		{C::DisplayDevices, TEXT("DisplayDevices"), V::GET, TEXT("/device/display"), L},
		{C::UpdateDevice, TEXT("UpdateDevice"), V::PATCH, TEXT("/device/update/")},
		{C::DeleteDevice, TEXT("DeleteDevice"), V::DELETE, TEXT("/device/delete/")},
		{C::GetJabberCredentials, TEXT("GetJabberCredentials"), V::GET, TEXT("/user/jabber/credentials")},
		{C::CreateLobby, TEXT("CreateLobby"), V::POST, TEXT("/lobby/create")},
		{C::JoinLobby, TEXT("JoinLobby"), V::POST, TEXT("/lobby/join")},
		{C::JoinLobbyFromInviteLink, TEXT("JoinLobbyFromInviteLink"), V::POST, TEXT("/lobby/invitation/join")},
		{C::EndLobbyGameSession, TEXT("EndLobbyGameSession"), V::POST, TEXT("/lobby/game_session/end")},
		{C::LeaveLobby, TEXT("LeaveLobby"), V::POST, TEXT("/lobby/leave")},
		{C::ForceLeaveOldLobbies, TEXT("ForceLeaveOldLobbies"), V::DELETE, TEXT("/lobby/force/leave")},
		{C::InviteLobbyMember, TEXT("InviteLobbyMember"), V::POST, TEXT("/lobby/invite")},
		{C::KickLobbyMember, TEXT("KickLobbyMember"), V::POST, TEXT("/lobby/kick")},
		{C::UpdateLobbyVRPackage, TEXT("UpdateLobbyVRPackage"), V::POST, TEXT("/lobby/update/vrpackage")},
		{C::AllocateLobbyGameServer, TEXT("AllocateLobbyGameServer"), V::POST, TEXT("/lobby/allocate/server")},
		{C::GetScheduledSessionStatus, TEXT("GetScheduledSessionStatus"), V::GET, TEXT("/lobby/schedule/session/display/")},
		{C::LMSLogin, TEXT("LMSLogin"), V::POST, TEXT("/lms/user/login")},
		{C::VRLMSLogin, TEXT("VRLMSLogin"), V::PATCH, TEXT("/lms/lesson/auth/v1")},
		{C::GetOrgs, TEXT("GetOrgs"), V::GET, TEXT("/lms/user/organizations/display"), L},
		{C::SetActiveOrg, TEXT("SetActiveOrg"), V::POST, TEXT("/lms/organization/set/active")},
		{C::GetSharedLessons, TEXT("GetSharedLessons"), V::GET, TEXT("/lms/v1/shared/lessons/display"), L},
		{C::GetUserLessons, TEXT("GetUserLessons"), V::GET, TEXT("/lms/officer/lessons/display"), L},
		{C::GetDefaultLRS, TEXT("GetDefaultLRS"), V::GET, TEXT("/lms/default/lrsql/data")},
		{C::SetUserContentAttribute, TEXT("SetUserContentAttribute"), V::POST, TEXT("/user/content/attributes/create")},
		{C::SetContentAttribute, TEXT("SetContentAttribute"), V::POST, TEXT("/content/attributes/create")},
		{C::SetUserAttribute, TEXT("SetUserAttribute"), V::POST, TEXT("/user/attributes/create")},
		{C::GetUserContentAttribute, TEXT("GetUserContentAttribute"), V::GET, TEXT("/user/content/attributes/display?content_guid=")},
		{C::GetContentAttribute, TEXT("GetContentAttribute"), V::GET, TEXT("/content/attributes/display?content_guid=")},
		{C::GetUserAttribute, TEXT("GetUserAttribute"), V::GET, TEXT("/user/attributes/display?user_id=")},
		{C::GetDynamicAttributesToken, TEXT("GetDynamicAttributesToken"), V::GET, TEXT("/dynamic/attributes/token")},
	};
	// The assert compares counts and cannot see order. GetWireFact indexes the table by the enum
	// value, so a new command needs its row at the same position as its enumerator; two swapped
	// rows would still compile and send requests to each other's path.
	static_assert(sizeof(WireFacts) / sizeof(WireFacts[0]) == size_t(ERestCommand::Count), "one wire fact per command");

	// ValueArr returns a reference, so it needs an array that outlives the call to stand for "no
	// elements". This one must stay empty, because every failed array read shares it.
	const TArray<TSharedPtr<FJsonValue>> NoValues;

	// The link check's key, shared with the web service; a setting overrides it.
	const TCHAR* const BuiltInCanDownloadSecretKey =
		TEXT("Vq7Hk2LmN9pR4sT6wX8yZ1aB3cD5eF7gJ0hK2mP4rS6tU8vW1xY3zA5bC7dE9fG2hJ4kL6mN8pQ0rS2tU4vW6xY8zA1bC3dE5fG7hJ9kL1mN3pQ5rS7tU9vW");

	// The text the web service gets for this device's category. "invalid" covers the categories
	// without a case here; KeepLoggedIn compares against that exact word to stop before sending,
	// while AddClientDescription sends it as it is.
	FString DeviceTypeText()
	{
		switch (FVornicHardwareManager::Get()->GetDeviceCategory())
		{
		case EDeviceCategory::eDesktopComputer: return TEXT("desktop");
		case EDeviceCategory::eTouchScreen: return TEXT("mobile");
		case EDeviceCategory::eStandaloneHMD: return TEXT("standalone");
		default: return TEXT("invalid");
		}
	}

	// Adds the fields that tell the service which client is calling, into a body the caller has
	// already begun. The two password and key logins pass true to include the device type and id;
	// GuestLogin passes false and sends neither.
	void AddClientDescription(const TSharedPtr<FJsonObject>& Body, bool bWithDevice)
	{
		Body->SetStringField(TEXT("application_name"), TEXT("Vornic VR Viewer"));
		Body->SetStringField(TEXT("source"), TEXT("RIZiziri"));
		Body->SetNumberField(TEXT("version"), 14);
		if (bWithDevice)
		{
			Body->SetStringField(TEXT("device_type"), DeviceTypeText());
			Body->SetStringField(TEXT("device_id"), FVornicHardwareManager::GetDeviceUniqueId());
		}
	}

	// ---- sign-in ----

	template <typename CommandType>
	void OnSignIn(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<CommandType>& Command, EFailureText Mode)
	{
		// Accept has already called OnFailure when it returns false, so nothing more is done on
		// that path and the caller hears exactly one of the two delegates.
		if (Accept(Answer, *Command, Mode))
		{
			// Fields missing from a successful answer arrive as empty strings; the sign-in still
			// counts as a success, so a receiver that depends on a token has to test it.
			Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("user_guid")), Str(Answer, TEXT("access_token")),
				Str(Answer, TEXT("jabber_user")), Str(Answer, TEXT("jabber_password")));
		}
	}

	// Send takes a plain function pointer with two parameters, so this wrapper fixes the third one
	// of OnSignIn. With StatusCodeElseMessage, an answer that has "message" but no "status_code"
	// fails with the message text instead of an empty string.
	void OnLoginUser(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FUserLoginCommand>& Command)
	{
		OnSignIn(Answer, Command, EFailureText::StatusCodeElseMessage);
	}

	void OnKeyLoginUser(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FUserKeyLoginCommand>& Command)
	{
		OnSignIn(Answer, Command, EFailureText::StatusCodeElseMessage);
	}

	// Guest login reports the status code alone: a refusal without "status_code" reaches OnFailure
	// as an empty string, even when the answer has a "message".
	void OnGuestLogin(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGuestLoginCommand>& Command)
	{
		OnSignIn(Answer, Command, EFailureText::StatusCode);
	}

	void OnKeepLoggedIn(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FUserKeepLoggedInCommand>& Command)
	{
		if (Accept(Answer, *Command))
		{
			// The user guid comes from the command, which still holds what was sent, and the token
			// and the two jabber fields are read from the answer.
			Command->OnSuccess.ExecuteIfBound(Command->guid, Str(Answer, TEXT("access_token")), Str(Answer, TEXT("jabber_user")), Str(Answer, TEXT("jabber_password")));
		}
	}

	// Handles both the first logout answer and that of a possible second try. The second try is
	// made when the first request carried a device identifier and got no answer, an answer without
	// "status", or the code E_001003. Any other refusal, such as "status" false with a different
	// code, goes straight to OnVoid and fails.
	void OnLogoutUser(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FUserLogoutCommand>& Command)
	{
		const bool bCandidate = !Answer.IsValid() || !Has(Answer, TEXT("status"))
			|| (Has(Answer, TEXT("status_code")) && Str(Answer, TEXT("status_code")).Equals(TEXT("E_001003"), ESearchCase::IgnoreCase));
		if (bCandidate && Command->bRetryWithoutIdentifier)
		{
			// The flag is cleared before sending because the same command and the same handler
			// receive the second answer; left set, a service that keeps answering E_001003 would
			// be asked again without end.
			Command->bRetryWithoutIdentifier = false;
			// The new body is empty, so this request differs from the first by the missing
			// "identifier". Returning without calling a delegate keeps the caller waiting for the
			// second answer, which then decides the result.
			Send(ERestCommand::LogoutUser, Command, FString(), NewBody(), &OnLogoutUser);
			return;
		}
		OnVoid(Answer, Command);
	}

	// ---- branding ----

	int32 LeadingInteger(const FString& Text)
	{
		// The converted text is a temporary that ends with this statement, so it is copied into a
		// string before the scan. Digits, signs and blanks are single bytes in UTF-8, which lets
		// the loops below work byte by byte.
		const std::string Narrow = TCHAR_TO_UTF8(*Text);
		size_t Pos = 0;
		// The cast to unsigned char matters: isspace is undefined for negative values, which the
		// bytes of non-ASCII characters become where char is signed.
		while (Pos < Narrow.size() && std::isspace((unsigned char)Narrow[Pos]))
		{
			++Pos;
		}
		bool bNegative = false;
		if (Pos < Narrow.size() && (Narrow[Pos] == '+' || Narrow[Pos] == '-'))
		{
			bNegative = Narrow[Pos] == '-';
			++Pos;
		}
		int64 Value = 0;
		// Reading stops at the first byte that is not a digit, so "12ab" gives 12, " -7" gives -7,
		// and "abc" or an empty text gives 0.
		for (; Pos < Narrow.size() && Narrow[Pos] >= '0' && Narrow[Pos] <= '9'; ++Pos)
		{
			Value = Value * 10 + (Narrow[Pos] - '0');
			// Capping after each digit keeps the next multiplication far inside 64 bits however
			// long the text is. The cap is 2147483648, one above the largest int32, so that
			// "-2147483648" keeps its exact value after the sign is applied.
			if (Value > int64(std::numeric_limits<int32>::max()) + 1)
			{
				Value = int64(std::numeric_limits<int32>::max()) + 1;
			}
		}
		Value = bNegative ? -Value : Value;
		// Brings the one extra value back into range: "99999999999" is held at 2147483648 by the
		// loop and becomes 2147483647 here, while its negative form becomes -2147483648.
		return int32(std::clamp<int64>(Value, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
	}

	// Reads three, six or eight hex digits, with or without a leading '#', in the order red,
	// green, blue, alpha. A different length or a character that is not a hex digit gives (0, 0,
	// 0, 0), and so does the empty text of a missing field, so callers need a separate flag to
	// tell a bad or absent colour from a real one.
	FColor HexToColor(const FString& Text)
	{
		FString Digits = Text.StartsWith(TEXT("#")) ? Text.Mid(1) : Text;
		auto Nibble = [](TCHAR C, bool& bOk) -> uint8 {
			if (C >= '0' && C <= '9') return uint8(C - '0');
			if (C >= 'a' && C <= 'f') return uint8(C - 'a' + 10);
			if (C >= 'A' && C <= 'F') return uint8(C - 'A' + 10);
			// A bad character is only noted here. The loops run on with 0 for that digit, and the
			// final return discards the parts when the flag has been cleared.
			bOk = false;
			return 0;
		};
		bool bOk = true;
		// Alpha starts at 255, so colours of three or six digits come out opaque; the fourth pair
		// of an eight-digit text replaces it.
		uint8 Parts[4] = {0, 0, 0, 255};
		const int32 Len = Digits.Len();
		if (Len == 3)
		{
			for (int32 I = 0; I < 3; ++I)
			{
				const uint8 N = Nibble(Digits[I], bOk);
				// Multiplying by 17 repeats the digit, as in CSS short colours: F is 15 and gives
				// 255, 8 gives 136, so "#F80" becomes (255, 136, 0, 255).
				Parts[I] = uint8(N * 17);
			}
		}
		else if (Len == 6 || Len == 8)
		{
			for (int32 I = 0; I < Len / 2; ++I)
			{
				// Two digits make one part: "336699" gives 51, 102 and 153. With eight digits the
				// loop runs a fourth time and fills alpha.
				Parts[I] = uint8(Nibble(Digits[2 * I], bOk) * 16 + Nibble(Digits[2 * I + 1], bOk));
			}
		}
		else
		{
			bOk = false;
		}
		return bOk ? FColor(Parts[0], Parts[1], Parts[2], Parts[3]) : FColor(0, 0, 0, 0);
	}

	// Turns the branding answer into one success call. The colours, tab switches and logo sit
	// inside "branding_data", whereas the expiry date and organization code are read from the
	// answer itself. A missing "branding_data" reads as an empty object: the tabs come out false,
	// the colours absent and the logo empty.
	void OnGetBrandingData(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetBrandingData>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		const TSharedPtr<FJsonObject> Data = Obj(Answer, TEXT("branding_data"));
		FBrandingColors Colors;
		// Each row ties a key to two members of FBrandingColors through member pointers, so one
		// loop can fill them. A new colour needs a row here besides its two members.
		struct FSlot { const TCHAR* Key; FColor FBrandingColors::*Color; bool FBrandingColors::*Present; };
		static const FSlot Slots[] = {
			{TEXT("background_color"), &FBrandingColors::BackgroundColor, &FBrandingColors::bHasBackgroundColor},
			{TEXT("panels_color"), &FBrandingColors::PanelsColor, &FBrandingColors::bHasPanelsColor},
			{TEXT("inactive_color"), &FBrandingColors::InactiveColor, &FBrandingColors::bHasInactiveColor},
			{TEXT("primary_color"), &FBrandingColors::PrimaryColor, &FBrandingColors::bHasPrimaryColor},
			{TEXT("secondary_color"), &FBrandingColors::SecondaryColor, &FBrandingColors::bHasSecondaryColor},
			{TEXT("buttons_color"), &FBrandingColors::ButtonsColor, &FBrandingColors::bHasButtonsColor},
			{TEXT("panels_title_bg_color"), &FBrandingColors::PanelsTitleBgColor, &FBrandingColors::bHasPanelsTitleBgColor},
			{TEXT("vornic_models_color"), &FBrandingColors::ModelsColor, &FBrandingColors::bHasModelsColor},
		};
		for (const FSlot& Slot : Slots)
		{
			// Presence is stored apart from the colour because HexToColor returns transparent
			// black for a missing key too. It records that the key exists, not that its text could
			// be read as a colour.
			Colors.*Slot.Present = Has(Data, Slot.Key);
			Colors.*Slot.Color = HexToColor(Str(Data, Slot.Key));
		}
		Command->OnSuccess.ExecuteIfBound(Bool(Data, TEXT("collaboration_tab")), Bool(Data, TEXT("catalogs_tab")), Bool(Data, TEXT("Vornic_models_tab")),
			Str(Answer, TEXT("key_expiration_date")), Str(Answer, TEXT("org_code")), Colors, Str(Data, TEXT("logo_image_url")));
	}

	// ---- user data and avatars ----

	TSharedPtr<FAvatarData> ReadAvatar(const TSharedPtr<FJsonObject>& Object, bool bReadPublic, bool bPublic)
	{
		TSharedPtr<FAvatarData> Avatar = MakeShared<FAvatarData>();
		Avatar->Guid = Str(Object, TEXT("guid"));
		Avatar->Filename = Str(Object, TEXT("filename"));
		Avatar->Url = Str(Object, TEXT("url"));
		Avatar->AvatarType = Str(Object, TEXT("avatar_type"));
		Avatar->ThumbnailUrl = Str(Object, TEXT("thumbnail_url"));
		Avatar->Name = Str(Object, TEXT("name"));
		Avatar->bIsPublic = bReadPublic ? Int(Object, TEXT("is_public")) == 1 : bPublic;
		return Avatar;
	}

	void OnGetUserData(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetUserDataCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TSharedPtr<FUserInfo> User = MakeShared<FUserInfo>();
		const TSharedPtr<FJsonObject> Data = Obj(Answer, TEXT("data"));
		User->Name = Str(Data, TEXT("name"));
		User->Guid = Str(Data, TEXT("guid"));
		User->Thumbnail = Str(Data, TEXT("thumbnail"));
		// The guid of the picture is its file name without folder and extension: a thumbnail
		// "users/1234.jpg" gives "1234". UpdateUserInfo goes the other way and adds ".jpg" to such
		// a guid.
		User->ThumbGuid = BaseName(User->Thumbnail);
		User->Email = Str(Data, TEXT("email"));
		User->About = Str(Data, TEXT("about"));
		// These three values are not read from the answer. They are carried over from the command,
		// so the caller gets back what it put there together with the user's data.
		User->IsActive = Command->IsActive ? 1 : 0;
		User->IsPaired = Command->IsPaired ? 1 : 0;
		User->DeviceId = Command->DeviceId;
		// -1 marks an absent id. A key that is present but does not read as a number gives 0
		// through Int, so the two cases stay distinguishable.
		User->UserId = Has(Data, TEXT("user_id")) ? Int(Data, TEXT("user_id")) : -1;
		const TSharedPtr<FJsonValue> Org = Data->TryGetField(TEXT("active_data_org"));
		// The organization is set when the field is an object that has "org_code"; in other cases
		// ActiveDataOrg keeps its initial state, which lets a receiver tell "no organization" from
		// one with code 0.
		if (IsObject(Org) && Has(ValueObj(Org), TEXT("org_code")))
		{
			FDataOrganizationInfo Info;
			Info.OrgName = Str(ValueObj(Org), TEXT("org_name"));
			Info.OrgCode = Int(ValueObj(Org), TEXT("org_code"));
			User->ActiveDataOrg = Info;
		}
		for (const TSharedPtr<FJsonValue>& Entry : Arr(Answer, TEXT("active_avatars")))
		{
			const TSharedPtr<FJsonObject> Avatar = ValueObj(Entry);
			const FString Type = Str(Avatar, TEXT("avatar_type"));
			// Picks the member to fill from the avatar's type, ignoring case. An unknown type
			// gives a null pointer and the entry is skipped; when a type occurs twice, the later
			// entry replaces the earlier one.
			TSharedPtr<FAvatarData>* Slot = Type.Equals(TEXT("head"), ESearchCase::IgnoreCase) ? &User->HeadAvatar
				: Type.Equals(TEXT("right_hand"), ESearchCase::IgnoreCase) ? &User->RightHandAvatar
				: Type.Equals(TEXT("left_hand"), ESearchCase::IgnoreCase) ? &User->LeftHandAvatar : nullptr;
			if (Slot)
			{
				*Slot = ReadAvatar(Avatar, true, false);
			}
		}
		Command->OnSuccess.ExecuteIfBound(User);
	}

	void OnGetUserAvatars(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetAvatarsCommand>& Command)
	{
		// The active avatar starts as an empty record, so OnSuccess receives a valid pointer even
		// when the answer names no active avatar.
		TSharedPtr<FAvatarData> Active = MakeShared<FAvatarData>();
		TArray<TSharedPtr<FAvatarData>> List;
		if (!Accept(Answer, *Command))
		{
			return;
		}
		for (const TSharedPtr<FJsonValue>& Entry : Arr(Answer, TEXT("public_avatars")))
		{
			// Which list an entry came from decides its public flag; an "is_public" field inside
			// it is not looked at. Public avatars come first in the result, followed by the user's
			// own, both in the order of the answer.
			List.Add(ReadAvatar(ValueObj(Entry), false, true));
		}
		for (const TSharedPtr<FJsonValue>& Entry : Arr(Answer, TEXT("user_avatars")))
		{
			List.Add(ReadAvatar(ValueObj(Entry), false, false));
		}
		// In this answer "active_avatars" is read as a single object, while OnGetUserData reads
		// the same key as an array. An array here fails the object test and leaves the empty
		// record.
		const TSharedPtr<FJsonValue> ActiveValue = Answer->TryGetField(TEXT("active_avatars"));
		if (IsObject(ActiveValue))
		{
			Active = ReadAvatar(ValueObj(ActiveValue), true, false);
		}
		Command->OnSuccess.ExecuteIfBound(List, Active);
	}
}

// ---- readers ----

namespace VornicRest
{
	// Where the file name of a path starts (after its last '/' or '\\').
	static int32 FileNameStart(const FString& Path)
	{
		// Searching from the end finds the last separator of either kind, so mixed paths work:
		// "a/b\\c.txt" written with one backslash starts its name at index 4. A path ending in a
		// separator returns its length, which makes the name empty.
		for (int32 I = Path.Len() - 1; I >= 0; --I)
		{
			if (Path[I] == '/' || Path[I] == '\\')
			{
				return I + 1;
			}
		}
		return 0;
	}

	// The last '.' of the file name, or INDEX_NONE.
	static int32 LastDotOfFileName(const FString& Path, int32 NameStart)
	{
		// Stopping at the start of the name keeps a dot in a folder from being taken as the
		// extension: "v1.2/readme" has no extension.
		for (int32 I = Path.Len() - 1; I >= NameStart; --I)
		{
			if (Path[I] == '.')
			{
				return I;
			}
		}
		return INDEX_NONE;
	}

	// Only the last extension is removed: for "dir/model.v2.vrpackage" the name starts at 4 and
	// the last dot is at 12, so the eight characters "model.v2" remain. A name that begins with
	// its only dot gives an empty string.
	FString BaseName(const FString& Path)
	{
		const int32 Start = FileNameStart(Path);
		const int32 Dot = LastDotOfFileName(Path, Start);
		return Path.Mid(Start, (Dot == INDEX_NONE ? Path.Len() : Dot) - Start);
	}

	// Returns the text after the last dot in its original case. A name without a dot and a name
	// ending in a dot both give an empty string.
	FString FileExtension(const FString& Path)
	{
		const int32 Dot = LastDotOfFileName(Path, FileNameStart(Path));
		return Dot == INDEX_NONE ? FString() : Path.Mid(Dot + 1);
	}

	// A key as the object's map compares it: the name's text up to its first terminator equal to
	// the key's ignoring case, as a case-insensitive compare of the two terminated texts finds it,
	// but with the length known and the common case of the same spelling compared in one go.
	struct FKeyMatch
	{
		// A reference, so the key must outlive the match. Field and Has build the match inside the
		// lookup call, where the key is still alive.
		const FRestKey& Key;

		// The map compares its stored name with the searched key in this order, so the FString has
		// to be the left operand.
		friend bool operator==(const FString& Name, const FKeyMatch& Match)
		{
			const FRestKey& Key = Match.Key;
			const int32 NameLen = Name.Len();
			const TCHAR* NameText = *Name;
			// A shorter name cannot match. A longer one can match only if it has a terminator
			// exactly where the key ends, because a compare of terminated texts would stop there.
			// After this test the first Key.Len characters of both can be read.
			if (NameLen < Key.Len || (NameLen > Key.Len && NameText[Key.Len] != 0))
			{
				return false;
			}
			if (std::memcmp(NameText, Key.Text, size_t(Key.Len) * sizeof(TCHAR)) == 0)
			{
				return true;
			}
			// Reached when the spelling differs, perhaps just in case: "Status" and "status" fail
			// the memory compare and match here. Identical characters skip the two case
			// conversions.
			for (int32 I = 0; I < Key.Len; ++I)
			{
				if (NameText[I] != Key.Text[I] && FChar::ToLower(NameText[I]) != FChar::ToLower(Key.Text[I]))
				{
					return false;
				}
			}
			return true;
		}
	};

	// Looks the key up by its ready-made hash, which must be the hash the map itself uses for
	// FString keys; a different hash function would search the wrong bucket and miss existing
	// fields. The returned reference points into the object's map, so it holds while the object
	// lives and its fields are not changed. A null object is treated like a missing key.
	const TSharedPtr<FJsonValue>& Field(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key)
	{
		// Static because the function returns a reference, which must stay valid when nothing was
		// found.
		static const TSharedPtr<FJsonValue> NoValue;
		const TSharedPtr<FJsonValue>* Found = Object.IsValid() ? Object->Values.FindByHash(Key.Hash, FKeyMatch{Key}) : nullptr;
		return Found ? *Found : NoValue;
	}

	// Tests for the key alone: a field whose value is JSON null counts as present, although Str
	// then returns an empty string for it.
	bool Has(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key)
	{
		return Object.IsValid() && Object->Values.FindByHash(Key.Hash, FKeyMatch{Key}) != nullptr;
	}

	FString Str(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key)
	{
		return ValueStr(Field(Object, Key));
	}

	// Reads a value as text. Arrays, objects, JSON null and a null pointer give an empty string,
	// so an id sent as a number and one sent as a string can be handled alike by the callers.
	FString ValueStr(const TSharedPtr<FJsonValue>& Value)
	{
		FString Text;
		if (Value.IsValid() && Value->Type != EJson::Array && Value->Type != EJson::Object && Value->Type != EJson::Null)
		{
			if (Value->Type == EJson::Number)
			{
				double Number = 0.0;
				Value->TryGetNumber(Number);
				// Whole numbers are written without a fraction.
				if (std::isfinite(Number) && Number == std::trunc(Number) && std::fabs(Number) < 9.0e15)
				{
					return FString::Printf(TEXT("%lld"), (long long)Number);
				}
			}
			Value->TryGetString(Text);
		}
		return Text;
	}

	const FString& ValueText(const TSharedPtr<FJsonValue>& Value)
	{
		// One buffer per thread, so threads do not disturb each other, but on one thread a second
		// call overwrites what the first reference shows. To compare two values, copy the first
		// text before reading the second.
		thread_local FString Text;
		if (Value.IsValid() && Value->Type == EJson::String)
		{
			Value->TryGetString(Text);
		}
		else
		{
			// Assigning the result also clears the text of the previous call when the value is
			// missing or is an array, object or null.
			Text = ValueStr(Value);
		}
		return Text;
	}

	// A value that is missing, does not read as a number, or is infinite or NaN gives 0, so
	// callers can calculate with the result without testing it first.
	double ValueNum(const TSharedPtr<FJsonValue>& Value)
	{
		double Number = 0.0;
		if (!Value.IsValid() || !Value->TryGetNumber(Number) || !std::isfinite(Number))
		{
			return 0.0;
		}
		return Number;
	}

	double Num(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key)
	{
		return ValueNum(Field(Object, Key));
	}

	int32 TruncateToInt(double Value)
	{
		// NaN and the infinities give 0 rather than a limit. ValueNum has already removed them for
		// ValueInt, but this function can also be called directly with a calculated value.
		if (!std::isfinite(Value))
		{
			return 0;
		}
		const double Truncated = std::trunc(Value);
		// The limits are tested before the cast because converting a double outside the int32
		// range is undefined in C++. Thus 3.0e9 gives 2147483647, and -3.7 gives -3.
		if (Truncated >= double(std::numeric_limits<int32>::max()))
		{
			return std::numeric_limits<int32>::max();
		}
		if (Truncated <= double(std::numeric_limits<int32>::min()))
		{
			return std::numeric_limits<int32>::min();
		}
		return int32(Truncated);
	}

	int32 ValueInt(const TSharedPtr<FJsonValue>& Value)
	{
		return TruncateToInt(ValueNum(Value));
	}

	int32 Int(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key)
	{
		return ValueInt(Field(Object, Key));
	}

	// True needs a value that is present, reads as a bool and is true. Accept relies on this: an
	// answer without a readable "status" is handled as a failure.
	bool ValueBool(const TSharedPtr<FJsonValue>& Value)
	{
		bool bValue = false;
		return Value.IsValid() && Value->TryGetBool(bValue) && bValue;
	}

	bool Bool(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key)
	{
		return ValueBool(Field(Object, Key));
	}

	TSharedPtr<FJsonObject> Obj(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key)
	{
		return ValueObj(Field(Object, Key));
	}

	// Returns the array inside the value without copying it, or the shared empty array, so callers
	// can loop over the result directly. The value must stay alive and unchanged during the loop.
	const TArray<TSharedPtr<FJsonValue>>& ValueArr(const TSharedPtr<FJsonValue>& Value)
	{
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		if (Value.IsValid() && Value->Type == EJson::Array && Value->TryGetArray(Array) && Array)
		{
			return *Array;
		}
		return NoValues;
	}

	const TArray<TSharedPtr<FJsonValue>>& Arr(const TSharedPtr<FJsonObject>& Object, const FRestKey& Key)
	{
		return ValueArr(Field(Object, Key));
	}

	bool IsObject(const TSharedPtr<FJsonValue>& Value)
	{
		return Value.IsValid() && Value->Type == EJson::Object;
	}

	// On success this is the value's own object, shared and not copied, so writing to it would
	// change the answer. Otherwise a fresh object is made for the call, which is why the readers
	// can be chained without a null test.
	TSharedPtr<FJsonObject> ValueObj(const TSharedPtr<FJsonValue>& Value)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (IsObject(Value) && Value->TryGetObject(Object) && Object && Object->IsValid())
		{
			return *Object;
		}
		return MakeShared<FJsonObject>();
	}

	// Wraps the texts as JSON strings for a request body, keeping their order and also keeping
	// empty ones and duplicates.
	TArray<TSharedPtr<FJsonValue>> StringValues(const TArray<FString>& Strings)
	{
		TArray<TSharedPtr<FJsonValue>> Values;
		Values.Reserve(Strings.Num());
		for (const FString& Text : Strings)
		{
			Values.Add(MakeShared<FJsonValueString>(Text));
		}
		return Values;
	}

	bool ParseIso(const FString& Text, FDateTime& OutDate)
	{
		return !Text.IsEmpty() && FDateTime::ParseIso8601(*Text, OutDate);
	}

	// Collects the numbers in the order year, month, day, hour, minute, second and, if given,
	// millisecond. "2024-05-06 07:08:09" gives six and leaves milliseconds at 0. OutDate is
	// written only after the checks have passed, so a failed call leaves it untouched.
	bool ParseNumbers(const FString& Text, FDateTime& OutDate)
	{
		int64 Numbers[7] = {0, 0, 0, 0, 0, 0, 0};
		int32 Count = 0;
		int32 Pos = 0;
		const int32 Len = Text.Len();
		while (Pos < Len)
		{
			const TCHAR Ch = Text[Pos];
			// Separators are skipped singly, so their number and kind between two numbers do not
			// matter. Because '-' is one of them, no negative number can arise.
			if (Ch == '-' || Ch == ':' || Ch == '.' || Ch == ' ')
			{
				++Pos;
				continue;
			}
			// Other characters, including the 'T' and 'Z' of ISO texts, end the reading with
			// false. The count is tested here, before another number begins, so an eighth one
			// cannot be written past the array.
			if (Ch < '0' || Ch > '9' || Count == 7)
			{
				return false;
			}
			int64 Value = 0;
			int32 Digits = 0;
			while (Pos < Len && Text[Pos] >= '0' && Text[Pos] <= '9')
			{
				// Nine digits are at most 999999999, which fits an int32; this is what makes the
				// narrowing casts below lose nothing.
				if (++Digits > 9)
				{
					return false;
				}
				Value = Value * 10 + (Text[Pos++] - '0');
			}
			Numbers[Count++] = Value;
		}
		if (Count < 6)
		{
			return false;
		}
		// The parts are checked before an FDateTime is built from them, because its constructor
		// expects a valid date. "2023-02-29 00:00:00" has six numbers but is refused here, as that
		// year has no such day.
		if (!FDateTime::Validate(int32(Numbers[0]), int32(Numbers[1]), int32(Numbers[2]), int32(Numbers[3]), int32(Numbers[4]), int32(Numbers[5]), int32(Numbers[6])))
		{
			return false;
		}
		OutDate = FDateTime(int32(Numbers[0]), int32(Numbers[1]), int32(Numbers[2]), int32(Numbers[3]), int32(Numbers[4]), int32(Numbers[5]), int32(Numbers[6]));
		return true;
	}
}

// ---- the layer ----

FVornicRestManager& FVornicRestManager::Get()
{
	// Created by the first call and shared by later ones; C++ makes this initialization happen
	// once even when several threads arrive together.
	static FVornicRestManager Instance;
	return Instance;
}

const FRestWireFact& FVornicRestManager::GetWireFact(ERestCommand Id)
{
	const int32 Index = int32(Id);
	// Count is the end marker of the enum and has no row, so it is rejected like any other value
	// outside the table.
	check(Index >= 0 && Index < int32(ERestCommand::Count));
	return WireFacts[Index];
}

// A view of the static table, without a copy. It stays valid for the life of the program and has
// the rows in the order of ERestCommand.
TArrayView<const FRestWireFact> FVornicRestManager::GetWireFacts()
{
	return TArrayView<const FRestWireFact>(WireFacts, int32(ERestCommand::Count));
}

FString FVornicRestManager::GetCanDownloadSecretKey()
{
	FString Configured;
	// GConfig is tested first because it is null before the engine has loaded its settings. A
	// setting that exists but is empty counts as not set. The setting is looked up again on each
	// call, not kept.
	if (GConfig && GConfig->GetString(TEXT("VornicRest"), TEXT("CanDownloadSecretKey"), Configured, GEngineIni) && !Configured.IsEmpty())
	{
		return Configured;
	}
	return BuiltInCanDownloadSecretKey;
}

FString FVornicRestManager::DescribeFailure(const FString& Failure)
{
	// An empty failure holds nothing to show, so a fixed explanation takes its place; other texts
	// go through FRedaction::Text before they are returned for display.
	return Failure.IsEmpty() ? FString(TEXT("the web service did not answer (check the network connection and the service address, VORNIC_REST_API_HOST)"))
							 : FRedaction::Text(Failure);
}

// Encodes the UTF-8 bytes of a value for use inside a URL. Letters, digits and the four marks '-',
// '.', '_' and '~' stay as they are, and other bytes become '%' with two hex digits: "a b/c" gives
// "a%20b%2Fc". As '/' and '%' are encoded too, pass a single value, not a whole path or an already
// encoded text.
FString FVornicRestManager::PercentEncode(const FString& Value)
{
	static const char* const Hex = "0123456789ABCDEF";
	const std::string Bytes = TCHAR_TO_UTF8(*Value);
	std::string Out;
	// A byte grows to three characters at most, so this one reservation is enough for the whole
	// loop.
	Out.reserve(Bytes.size() * 3);
	for (const unsigned char Byte : Bytes)
	{
		if (std::isalnum(Byte) || Byte == '-' || Byte == '.' || Byte == '_' || Byte == '~')
		{
			Out += char(Byte);
		}
		else
		{
			Out += '%';
			// The upper four bits give the first digit and the lower four the second: '/' is byte
			// 47, which is 2 and 15, so it is written as "2F".
			Out += Hex[Byte >> 4];
			Out += Hex[Byte & 15];
		}
	}
	return FString(UTF8_TO_TCHAR(Out.c_str()));
}

// ---- sign-in and session ----

void FVornicRestManager::LoginUser(TSharedPtr<FUserLoginCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("email"), Command->email);
	Body->SetStringField(TEXT("password"), Command->password);
	AddClientDescription(Body, true);
	Send(ERestCommand::LoginUser, Command, FString(), Body, &OnLoginUser);
}

void FVornicRestManager::KeyLoginUser(TSharedPtr<FUserKeyLoginCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("key"), Command->key);
	AddClientDescription(Body, true);
	Send(ERestCommand::KeyLoginUser, Command, FString(), Body, &OnKeyLoginUser);
}

void FVornicRestManager::GuestLogin(TSharedPtr<FGuestLoginCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("email"), Command->email);
	Body->SetStringField(TEXT("name"), Command->name);
	Body->SetStringField(TEXT("invitation_link"), Command->invitation_link);
	AddClientDescription(Body, false);
	Send(ERestCommand::GuestLogin, Command, FString(), Body, &OnGuestLogin);
}

void FVornicRestManager::KeepLoggedIn(TSharedPtr<FUserKeepLoggedInCommand> Command)
{
	const FString DeviceType = DeviceTypeText();
	// A device of unknown category is not sent to the service. OnFailure runs before this function
	// returns, with an empty text, so a caller must be ready for its delegate during the call
	// itself.
	if (DeviceType == TEXT("invalid"))
	{
		Command->OnFailure.ExecuteIfBound(FString());
		return;
	}
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("guid"), Command->guid);
	// The device id is taken from the command here, whereas the logins read it from the hardware
	// manager through AddClientDescription.
	Body->SetStringField(TEXT("device_id"), Command->device_id);
	Body->SetStringField(TEXT("pairing_identifier"), Command->pairing_identifier);
	Body->SetStringField(TEXT("device_type"), DeviceType);
	Send(ERestCommand::KeepLoggedIn, Command, FString(), Body, &OnKeepLoggedIn);
}

void FVornicRestManager::LogoutUser(TSharedPtr<FUserLogoutCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	const FString Identifier = FVornicHardwareManager::GetDeviceUniqueId();
	// Set anew on each call, so a command object used before can be used again. Without an
	// identifier the first request already has the empty body of the second try, and repeating it
	// would gain nothing.
	Command->bRetryWithoutIdentifier = !Identifier.IsEmpty();
	if (!Identifier.IsEmpty())
	{
		Body->SetStringField(TEXT("identifier"), Identifier);
	}
	Send(ERestCommand::LogoutUser, Command, FString(), Body, &OnLogoutUser);
}

void FVornicRestManager::GetBrandingData(TSharedPtr<FGetBrandingData> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	// The organization code is held as text but sent as a number. Text after the digits is dropped
	// and a code without leading digits is sent as 0, leaving the refusal to the service.
	Body->SetNumberField(TEXT("org_code"), LeadingInteger(Command->org_code));
	Send(ERestCommand::GetBrandingData, Command, FString(), Body, &OnGetBrandingData);
}

// ---- registration and passwords ----

void FVornicRestManager::RegisterUser(TSharedPtr<FRegisterUserCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("name"), Command->Name);
	Body->SetStringField(TEXT("email"), Command->Email);
	Body->SetStringField(TEXT("password"), Command->Password);
	Body->SetStringField(TEXT("confirm_password"), Command->ConfirmPassword);
	Body->SetStringField(TEXT("about"), FString());
	Body->SetStringField(TEXT("application_name"), TEXT("Vornic VR Viewer"));
	// The client fields are written out here instead of through AddClientDescription because the
	// command may name its own source. The name and version repeat that function's values, so a
	// change there has to be made here as well.
	Body->SetStringField(TEXT("source"), Command->Source.IsEmpty() ? FString(TEXT("RIZiziri")) : Command->Source);
	Body->SetNumberField(TEXT("version"), 14);
	Send(ERestCommand::RegisterUser, Command, FString(), Body, &OnStatusCode<FRegisterUserCommand>);
}

void FVornicRestManager::ChangePassword(TSharedPtr<FChangePasswordCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("current_password"), Command->CurrentPassword);
	Body->SetStringField(TEXT("new_password"), Command->NewPassword);
	Body->SetStringField(TEXT("confirm_password"), Command->ConfirmPassword);
	Send(ERestCommand::ChangePassword, Command, FString(), Body, &OnStatusCode<FChangePasswordCommand>);
}

void FVornicRestManager::ResetPassword(TSharedPtr<FResetPasswordCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("email"), Command->Email);
	Send(ERestCommand::ResetPassword, Command, FString(), Body, &OnStatusCode<FResetPasswordCommand>);
}

// ---- user data and profile ----

void FVornicRestManager::GetUserData(TSharedPtr<FGetUserDataCommand> Command)
{
	// The Authorization header is added when the command brings its own token, which lets a caller
	// ask for the data of the account that token belongs to. With an empty token no header is
	// passed from here.
	TMap<FString, FString> Headers;
	if (!Command->AccessToken.IsEmpty())
	{
		Headers.Add(TEXT("Authorization"), TEXT("Bearer ") + Command->AccessToken);
	}
	Send(ERestCommand::GetUserData, Command, FString(), nullptr, &OnGetUserData, Headers);
}

void FVornicRestManager::UpdateUserInfo(TSharedPtr<FUpdateUserProfileCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("name"), Command->Name);
	Body->SetStringField(TEXT("about"), Command->About);
	// Name and about are sent on each update, empty or not, so the caller must fill in both even
	// when one has changed. The picture's file name is sent when the flag is set; otherwise the
	// field is left out altogether.
	if (Command->bThumbnailChanged)
	{
		Body->SetStringField(TEXT("thumbnail_file"), Command->ThumbGuid + TEXT(".jpg"));
	}
	Send(ERestCommand::UpdateUserInfo, Command, FString(), Body, &OnVoid<FUpdateUserProfileCommand>);
}

void FVornicRestManager::RemoveUserImage(TSharedPtr<FRemoveUserImageCommand> Command)
{
	Send(ERestCommand::RemoveUserImage, Command, FString(), nullptr, &OnVoid<FRemoveUserImageCommand>);
}

// ---- avatars ----

void FVornicRestManager::UpdateUserAvatar(TSharedPtr<FUpdateUserAvatarCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	// The command holds the bare guid and the extension is added here, so a guid that already had
	// one would get it twice. ThumbnailFile below is sent unchanged and must be the complete file
	// name.
	Body->SetStringField(TEXT("resource_file"), Command->ResourceGuid + TEXT(".vrpackage"));
	Body->SetStringField(TEXT("resource_type"), TEXT("vrpackage"));
	Body->SetStringField(TEXT("avatar_type"), Command->AvatarType);
	Body->SetStringField(TEXT("avatar_name"), Command->AvatarName);
	Body->SetStringField(TEXT("thumbnail_file"), Command->ThumbnailFile);
	Send(ERestCommand::UpdateUserAvatar, Command, FString(), Body, &OnVoid<FUpdateUserAvatarCommand>);
}

void FVornicRestManager::SetActiveAvatar(TSharedPtr<FSetActiveAvatarCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("avatar_guid"), Command->AvatarGuid);
	Send(ERestCommand::SetActiveAvatar, Command, FString(), Body, &OnVoid<FSetActiveAvatarCommand>);
}

// Names a type rather than an avatar: the request has no guid, in contrast to SetActiveAvatar,
// which sends the guid and no type.
void FVornicRestManager::DeactivateAvatar(TSharedPtr<FDeactivatetAvatarCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("avatar_type"), Command->AvatarType);
	Send(ERestCommand::DeactivateAvatar, Command, FString(), Body, &OnVoid<FDeactivatetAvatarCommand>);
}

void FVornicRestManager::GetUserAvatars(TSharedPtr<FGetAvatarsCommand> Command)
{
	// The type becomes the last part of the path, whose table entry ends in '/': "right_hand"
	// requests "/avatar/display/right_hand". It is encoded so that a special character in it
	// cannot alter the path.
	Send(ERestCommand::GetUserAvatars, Command, PercentEncode(Command->AvatarType), nullptr, &OnGetUserAvatars);
}
