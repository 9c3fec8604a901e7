/*
 * Connects the portal's people screens with the friends, chat, login and notification services.
 * Service data is turned into rows that go to the root widget, and each row carries a string key
 * instead of a service GUID. ApplyContactsToRoot rebuilds the Entries map from the same data, and
 * user actions coming back from the root or its modals are resolved through that map to the GUID
 * or e-mail a request needs. Requests answer asynchronously, so their handlers carry copied values
 * and finish by refreshing lists or pushing rows again. Conversations and KnownSenderNames outlive
 * a rebuild, which keeps people who are not contacts reachable until sign-out.
 */
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPeopleController.h"

#include "Collab/VornicCollabManager.h"
#include "Collab/VornicCollabRecords.h"
#include "Engine/GameInstance.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapePeople.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformApplicationMisc.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicFriendsManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Managers/VornicPartyManager.h"
#include "OnlineFriendsInterfaceVornic.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalPeople, Log, All);

namespace VornicPortalPeople
{
	// Together with the "u:" that UserKey writes, these prefixes split the single Entries map into
	// separate key ranges. A blocked person therefore cannot overwrite a contact or group that has
	// the same GUID text.
	const TCHAR* const ContactPrefix = TEXT("c:");
	const TCHAR* const BlockedPrefix = TEXT("b:");
	const TCHAR* const GroupPrefix = TEXT("g:");

	FString Lower(const FString& Text) { return Text.ToLower(); }

	EVornicNewPortalNotificationKind KindOfItem(ENotificationKind Type)
	{
		switch (Type)
		{
		case ENotificationKind::Message: return EVornicNewPortalNotificationKind::Message;
		case ENotificationKind::Share: return EVornicNewPortalNotificationKind::Shared;
		case ENotificationKind::Other: return EVornicNewPortalNotificationKind::Received;
		case ENotificationKind::Invitation:
		case ENotificationKind::ScheduledSession: return EVornicNewPortalNotificationKind::Collaboration;
		default: return EVornicNewPortalNotificationKind::Other;
		}
	}

	// Returns the localization key and hands back the English fallback through OutDefault. Both
	// are null for a kind without a sentence, and the caller then shows the bare sender name.
	const TCHAR* TemplateKey(ENotificationKind Type, const TCHAR*& OutDefault)
	{
		switch (Type)
		{
		case ENotificationKind::Message: OutDefault = TEXT("{0} sent you a message"); return TEXT("SentYouAMessage");
		case ENotificationKind::Share: OutDefault = TEXT("{0} shared content with you"); return TEXT("SharedContentWithYou");
		case ENotificationKind::Other: OutDefault = TEXT("{0} received your shared content"); return TEXT("ReceivedYourSharedContent");
		case ENotificationKind::Invitation:
			OutDefault = TEXT("{0} invited you to a collaboration session");
			return TEXT("InvitedYouToACollaborationSession");
		case ENotificationKind::ScheduledSession:
			OutDefault = TEXT("{0} scheduled a collaboration session");
			return TEXT("ScheduledACollaborationSession");
		default: OutDefault = nullptr; return nullptr;
		}
	}

	// The formats are tried in turn and the first that parses wins: ISO 8601, then the HTTP date
	// form, then Unreal's own date text. The result is taken as UTC, and no local offset is
	// applied here.
	bool ParseAnyDate(const FString& Text, FDateTime& OutUtc)
	{
		if (Text.IsEmpty())
		{
			return false;
		}
		return FDateTime::ParseIso8601(*Text, OutUtc) || FDateTime::ParseHttpDate(Text, OutUtc) || FDateTime::Parse(Text, OutUtc);
	}
}

// ---- wiring ---------------------------------------------------------------------------------

void UVornicNewPortalPeopleController::OnInit()
{
	// Each service is looked up and skipped when absent, so the controller also starts with some
	// of them missing. The root's delegates are bound separately in BindRoot, because the root can
	// be replaced during the controller's life.
	if (UVornicFriendsManager* Friends = GetFriendsManager())
	{
		FriendsHandle = Friends->OnFriendsUpdated.AddUObject(this, &UVornicNewPortalPeopleController::HandleFriendsUpdated);
	}
	if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get())
	{
		ChatHandle = Xmpp->ChatMessageEvent.AddUObject(this, &UVornicNewPortalPeopleController::HandleChatReceived);
	}
	if (UVornicNotificationManager* Notifications = GetNotificationManager())
	{
		NotificationsHandle = Notifications->OnNotificationsUpdated.AddUObject(this, &UVornicNewPortalPeopleController::HandleNotificationsUpdated);
	}
}

// Removes bindings by object, so it works whether or not OnInit found the service at the time.
// BoundRoot may already have expired, hence the Get() check before its delegates are touched.
void UVornicNewPortalPeopleController::Shutdown()
{
	if (UVornicFriendsManager* Friends = GetFriendsManager())
	{
		Friends->OnFriendsUpdated.RemoveAll(this);
	}
	if (FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get())
	{
		Xmpp->ChatMessageEvent.RemoveAll(this);
	}
	if (UVornicNotificationManager* Notifications = GetNotificationManager())
	{
		Notifications->OnNotificationsUpdated.RemoveAll(this);
	}
	if (UVornicNewPortalDesktopRoot* Root = BoundRoot.Get())
	{
		Root->OnPeopleAction.RemoveAll(this);
		Root->OnPeopleEvent.RemoveAll(this);
		Root->OnNotificationClicked.RemoveAll(this);
	}
	BoundRoot.Reset();
}

// May be called repeatedly, with the same root or a new one. A null root leaves the present
// binding as it is.
void UVornicNewPortalPeopleController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (!Root)
	{
		return;
	}
	// A replaced root that is still alive would go on sending its actions here, so each click in
	// it would be handled beside those of the new root.
	if (UVornicNewPortalDesktopRoot* Old = BoundRoot.Get(); Old && Old != Root)
	{
		Old->OnPeopleAction.RemoveAll(this);
		Old->OnPeopleEvent.RemoveAll(this);
		Old->OnNotificationClicked.RemoveAll(this);
	}
	// Removing before adding keeps one binding per delegate when the same root is bound again.
	// Without it a second BindRoot would make one click send a message or delete request twice.
	Root->OnPeopleAction.RemoveAll(this);
	Root->OnPeopleEvent.RemoveAll(this);
	Root->OnNotificationClicked.RemoveAll(this);
	Root->OnPeopleAction.AddUObject(this, &UVornicNewPortalPeopleController::HandlePeopleAction);
	Root->OnPeopleEvent.AddUObject(this, &UVornicNewPortalPeopleController::HandlePeopleEvent);
	Root->OnNotificationClicked.AddUObject(this, &UVornicNewPortalPeopleController::HandleNotificationClicked);
	// The modals hand over row keys beside the names the root shows at once.
	if (Root->AddContactModal)
	{
		Root->AddContactModal->OnCommitKeyed.RemoveAll(this);
		Root->AddContactModal->OnCommitKeyed.AddUObject(this, &UVornicNewPortalPeopleController::HandleAddContactsCommitted);
	}
	if (Root->GroupModal)
	{
		Root->GroupModal->OnGroupSavedKeyed.RemoveAll(this);
		// A saved group takes the same route as the root's own actions and ends in the
		// "Groups.Saved" branch of HandlePeopleAction.
		Root->GroupModal->OnGroupSavedKeyed.AddUObject(this, &UVornicNewPortalPeopleController::HandlePeopleAction);
	}
	BoundRoot = Root;
}

// Returns true for the one setting name handled here and false for others, so the caller can tell
// whether the change was consumed.
bool UVornicNewPortalPeopleController::HandleSettingChanged(const FString& Name, const FString& Payload)
{
	(void)Payload;
	if (Name == TEXT("Notifications.MarkAllRead"))
	{
		MarkAllNotificationsRead();
		return true;
	}
	return false;
}

UVornicFriendsManager* UVornicNewPortalPeopleController::GetFriendsManager() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetSubsystem<UVornicFriendsManager>() : nullptr;
}

UVornicNotificationManager* UVornicNewPortalPeopleController::GetNotificationManager() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetSubsystem<UVornicNotificationManager>() : nullptr;
}

bool UVornicNewPortalPeopleController::IsSignedIn() const
{
	const UVornicLoginManager* Login = GetLoginManager();
	return Login && Login->IsLoggedIn();
}

// ---- keys -----------------------------------------------------------------------------------

FString UVornicNewPortalPeopleController::UserKey(const FString& UserGuid)
{
	// Lower case makes lookups independent of how a service spells the GUID: "AB-12" and "ab-12"
	// both give "u:ab-12". An empty GUID gives an empty key instead of a bare "u:", which
	// unrelated people without a GUID would otherwise share.
	return UserGuid.IsEmpty() ? FString() : FString(TEXT("u:")) + VornicPortalPeople::Lower(UserGuid);
}

// The pointer refers into the Entries map, so it is good only until that map next changes. Do not
// keep it across ApplyContactsToRoot or into a request's answer; copy the fields that are needed.
const UVornicNewPortalPeopleController::FEntry* UVornicNewPortalPeopleController::FindEntry(const FString& Key) const
{
	return Key.IsEmpty() ? nullptr : Entries.Find(Key);
}

// Finds contacts and remembered chat senders, since both are stored under "u:" keys. Blocked rows
// have another prefix and do not answer here. An unknown user gives an empty string.
FString UVornicNewPortalPeopleController::FindContactNameByUserGuid(const FString& UserGuid) const
{
	const FEntry* Entry = FindEntry(UserKey(UserGuid));
	return Entry ? Entry->Name : FString();
}

// Asks the friends manager directly instead of Entries, because a person can have an unblocked
// "u:" entry and stand in the blocked list at the same time. It is a linear, case-insensitive
// scan, and an empty GUID counts as not blocked.
bool UVornicNewPortalPeopleController::IsBlockedUser(const FString& UserGuid) const
{
	UVornicFriendsManager* Friends = GetFriendsManager();
	if (!Friends || UserGuid.IsEmpty())
	{
		return false;
	}
	for (const TPair<FString, TSharedRef<FOnlineFriendVornic>>& Pair : Friends->BlockedContacts)
	{
		if (Pair.Value->GetGUID().Equals(UserGuid, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}

// Gives a chat sender a name that no other person in Entries bears. If another person is "Ann",
// the result is "Ann (2)", and if that is taken too, "Ann (3)". The search ends because Entries is
// finite.
FString UVornicNewPortalPeopleController::DistinctSenderName(const FString& UserGuid, const FString& Name) const
{
	auto Taken = [this, &UserGuid](const FString& Candidate)
	{
		for (const TPair<FString, FEntry>& Pair : Entries)
		{
			// Groups do not compete with people for names. The user's own entry is passed over as
			// well, so someone already listed as "Ann (2)" keeps that name on the next refresh
			// instead of gaining another number.
			if (!Pair.Value.bGroup && Pair.Value.Name.Equals(Candidate, ESearchCase::IgnoreCase)
				&& !Pair.Value.UserGuid.Equals(UserGuid, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
		return false;
	};
	if (!Taken(Name))
	{
		return Name;
	}
	for (int32 Number = 2;; ++Number)
	{
		const FString Candidate = FString::Printf(TEXT("%s (%d)"), *Name, Number);
		if (!Taken(Candidate))
		{
			return Candidate;
		}
	}
}

// ---- contacts and groups --------------------------------------------------------------------

void UVornicNewPortalPeopleController::ApplyContactsToRoot()
{
	// Rebuilds rows and Entries together, so that a key shown on screen can be resolved again by
	// the action handlers. Nothing is rebuilt without a root.
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	// From here on, earlier FEntry pointers are invalid. This is why the request handlers in this
	// class capture keys, GUIDs or ids by value.
	Entries.Reset();
	TArray<FVornicNewPortalContact> Contacts;
	TArray<FVornicNewPortalGroup> Groups;
	UVornicFriendsManager* Friends = GetFriendsManager();
	const bool bSignedIn = IsSignedIn();
	if (bSignedIn && Friends)
	{
		auto AddRow = [this, &Contacts](const TSharedRef<FOnlineFriendVornic>& Friend, bool bBlocked)
		{
			FVornicNewPortalContact Row;
			const FString Display = Friend->GetDisplayName(FString());
			Row.Email = Friend->GetEmail();
			// Without a display name the e-mail becomes the name and the subtitle stays empty, so
			// the address is not shown twice in one row.
			Row.Name = Display.IsEmpty() ? Row.Email : Display;
			Row.Subtitle = Display.IsEmpty() ? FString() : Row.Email;
			Row.bOnline = Friend->GetPresence().bIsOnline;
			Row.bBlocked = bBlocked;
			const FString UserGuid = Friend->GetGUID();
			if (bBlocked)
			{
				// The e-mail stands in for a missing GUID, so a blocked person without one still
				// gets a distinct key that UnblockContact can resolve.
				Row.Key = FString(VornicPortalPeople::BlockedPrefix) + VornicPortalPeople::Lower(UserGuid.IsEmpty() ? Row.Email : UserGuid);
			}
			else
			{
				// A contact with a user GUID gets the same key that chats and notifications build
				// from the sender's id, which joins them to one row. Without that GUID the contact
				// GUID is used under "c:", and such a contact cannot be chatted with, because the
				// chat methods need a user GUID.
				Row.Key = !UserGuid.IsEmpty() ? UserKey(UserGuid)
											  : FString(VornicPortalPeople::ContactPrefix) + VornicPortalPeople::Lower(Friend->GetContactGUID());
			}
			FEntry& Entry = Entries.FindOrAdd(Row.Key);
			Entry.Name = Row.Name;
			Entry.ContactGuid = Friend->GetContactGUID();
			Entry.UserGuid = UserGuid;
			Entry.Email = Row.Email;
			Entry.bBlocked = bBlocked;
			Contacts.Add(MoveTemp(Row));
		};
		for (const TPair<FString, TSharedRef<FOnlineFriendVornic>>& Pair : Friends->ContactsByContactGuid)
		{
			AddRow(Pair.Value, false);
		}
		for (const TPair<FString, TSharedRef<FOnlineFriendVornic>>& Pair : Friends->BlockedContacts)
		{
			AddRow(Pair.Value, true);
		}
		for (const TPair<FString, TSharedPtr<FFrindGroup, ESPMode::ThreadSafe>>& Pair : Friends->Groups)
		{
			if (!Pair.Value.IsValid())
			{
				continue;
			}
			const FFrindGroup& Source = *Pair.Value;
			FVornicNewPortalGroup Row;
			Row.Key = FString(VornicPortalPeople::GroupPrefix) + VornicPortalPeople::Lower(Source.GroupGUID);
			Row.Name = Source.GroupName;
			for (const TPair<FString, TSharedRef<FOnlineFriendVornic>>& Member : Source.Members)
			{
				// A member without a display name goes by the e-mail, as that person's contact row does.
				const FString Display = Member.Value->GetDisplayName(FString());
				Row.Members.Add(Display.IsEmpty() ? Member.Value->GetEmail() : Display);
				const FString MemberGuid = Member.Value->GetGUID();
				// Member keys follow the same rule as contact rows, so HandleGroupSaved can turn
				// them back into contact GUIDs through Entries.
				Row.MemberKeys.Add(!MemberGuid.IsEmpty() ? UserKey(MemberGuid)
														 : FString(VornicPortalPeople::ContactPrefix) + VornicPortalPeople::Lower(Member.Value->GetContactGUID()));
			}
			Row.MemberCount = Row.Members.Num();
			FEntry& Entry = Entries.FindOrAdd(Row.Key);
			Entry.Name = Row.Name;
			Entry.GroupGuid = Source.GroupGUID;
			Entry.bGroup = true;
			Groups.Add(MoveTemp(Row));
		}
	}
	// This must come before the loop below, which would otherwise put the former user's chat
	// partners back into Entries. Signed out, the root receives three empty lists.
	if (!bSignedIn)
	{
		Conversations.Reset();
		KnownSenderNames.Reset();
	}
	// People who only wrote to the user can be chatted with; a contact's own entry always wins.
	for (const TPair<FString, FString>& Known : KnownSenderNames)
	{
		const FString Key = UserKey(Known.Key);
		// KnownSenderNames does not record blocks, so a blocked person may get an unblocked "u:"
		// entry here beside the "b:" one. For that reason sending and receiving also ask
		// IsBlockedUser.
		if (!Key.IsEmpty() && !Entries.Contains(Key))
		{
			FEntry& Entry = Entries.Add(Key);
			Entry.Name = Known.Value;
			Entry.UserGuid = Known.Key;
		}
	}
	Root->SetPeopleData(Contacts, Groups, Conversations);
}

void UVornicNewPortalPeopleController::RefreshFriends()
{
	// Common end of the delete, block and unblock requests, and of their failures. Rows are not
	// edited locally; the friends manager is asked to read its lists again.
	if (UVornicFriendsManager* Friends = GetFriendsManager())
	{
		Friends->bNeedsRefresh = true;
		Friends->UpdateFriendsLists();
	}
}

// Wraps the plain text event as an action, so copying has one implementation whichever delegate it
// arrives through.
void UVornicNewPortalPeopleController::HandlePeopleEvent(const FString& Action, const FString& Payload)
{
	if (Action == TEXT("Chat.Copy"))
	{
		FVornicNewPortalPeopleAction Copy;
		Copy.Action = Action;
		Copy.Text = Payload;
		HandlePeopleAction(Copy);
	}
}

// Central dispatch for the action names sent by the root and the group modal. Keys are resolved at
// this moment against the current Entries, and keys that no longer exist are dropped. An unknown
// action name does nothing.
void UVornicNewPortalPeopleController::HandlePeopleAction(const FVornicNewPortalPeopleAction& Action)
{
	const FString& Name = Action.Action;
	if (Name == TEXT("Contacts.AddCommit"))
	{
		HandleAddContactsCommitted(Action.NewContacts);
	}
	else if (Name == TEXT("Contacts.Delete"))
	{
		TArray<FString> Guids;
		for (const FString& Key : Action.Keys)
		{
			const FEntry* Entry = FindEntry(Key);
			// A chat partner who is not a contact has no contact GUID, so there is nothing to
			// delete. Blocked rows are left out too, as they are removed through unblocking.
			if (Entry && !Entry->bGroup && !Entry->bBlocked && !Entry->ContactGuid.IsEmpty())
			{
				Guids.Add(Entry->ContactGuid);
			}
		}
		DeleteContactsOrGroups(Guids, true);
	}
	else if (Name == TEXT("Contacts.Block"))
	{
		BlockContacts(Action.Keys);
	}
	else if (Name == TEXT("Contacts.Unblock"))
	{
		for (const FString& Key : Action.Keys)
		{
			UnblockContact(Key);
		}
	}
	else if (Name == TEXT("Groups.Saved"))
	{
		HandleGroupSaved(Action.GroupKey, Action.Text, Action.Keys);
	}
	else if (Name == TEXT("Groups.Delete"))
	{
		TArray<FString> Guids;
		for (const FString& Key : Action.Keys)
		{
			const FEntry* Entry = FindEntry(Key);
			if (Entry && Entry->bGroup && !Entry->GroupGuid.IsEmpty())
			{
				Guids.Add(Entry->GroupGuid);
			}
		}
		DeleteContactsOrGroups(Guids, false);
	}
	else if (Name == TEXT("Chat.Opened"))
	{
		if (Action.Keys.Num() > 0)
		{
			FetchChatHistory(Action.Keys[0]);
		}
	}
	else if (Name == TEXT("Chat.Send"))
	{
		if (Action.Keys.Num() > 0)
		{
			SendChatMessage(Action.Keys[0], Action.Text, Action.LocalId);
		}
	}
	else if (Name == TEXT("Chat.Copy"))
	{
		FPlatformApplicationMisc::ClipboardCopy(*Action.Text);
		if (UVornicNewPortalDesktopRoot* Root = GetRoot())
		{
			Root->ShowToast(LocalizedMessage(TEXT("MessageCopied")));
		}
	}
}

// Collects the new e-mails by target group so that each group needs one AddContacts call. Three
// rows with groups "", "g:1" and "" become two calls: one with two e-mails and no group, one with
// a single e-mail for "g:1".
void UVornicNewPortalPeopleController::HandleAddContactsCommitted(const TArray<FVornicNewPortalNewContact>& NewContacts)
{
	UVornicFriendsManager* Friends = GetFriendsManager();
	if (!Friends)
	{
		return;
	}
	// E-mails per group key, in the order each group first occurs.
	TArray<TPair<FString, TArray<FString>>> ByGroup;
	for (const FVornicNewPortalNewContact& Added : NewContacts)
	{
		const FString Email = Added.Email.TrimStartAndEnd();
		if (Email.IsEmpty())
		{
			continue;
		}
		TPair<FString, TArray<FString>>* Slot = ByGroup.FindByPredicate([&Added](const TPair<FString, TArray<FString>>& Pair)
		{
			return Pair.Key.Equals(Added.Group, ESearchCase::IgnoreCase);
		});
		// The slot is looked up again for each row because adding a group can move the array's
		// elements and leave an older pointer dangling.
		if (!Slot)
		{
			Slot = &ByGroup.Emplace_GetRef(Added.Group, TArray<FString>());
		}
		Slot->Value.Add(Email);
	}
	for (TPair<FString, TArray<FString>>& Pair : ByGroup)
	{
		const FEntry* Group = FindEntry(Pair.Key);
		// A key that is empty, unknown or not a group falls back to an empty group GUID, so the
		// contacts are still added.
		Friends->AddContacts(MoveTemp(Pair.Value), Group && Group->bGroup ? Group->GroupGuid : FString());
	}
}

// One command serves both kinds, and bContact tells the service which sort of GUID it gets. The
// weak lambdas do not run if this controller is destroyed before the answer arrives.
void UVornicNewPortalPeopleController::SendRemove(const FString& Guid, bool bContact)
{
	TSharedPtr<FDeleteUserOrGroupCommand> Command = MakeShared<FDeleteUserOrGroupCommand>();
	Command->bIsContact = bContact;
	Command->guid = Guid;
	Command->OnSuccess.BindWeakLambda(this, [this]() { RefreshFriends(); });
	Command->OnFailure.BindWeakLambda(this, [this](const FString& Error) { ShowFailure(Error); });
	FVornicRestManager::Get().DeleteUser(Command);
}

// Sends one request per GUID, so a failure on one item does not hold back the others. Each answer
// triggers its own refresh.
void UVornicNewPortalPeopleController::DeleteContactsOrGroups(const TArray<FString>& Guids, bool bContacts)
{
	for (const FString& Guid : Guids)
	{
		SendRemove(Guid, bContacts);
	}
}

void UVornicNewPortalPeopleController::BlockContacts(const TArray<FString>& Keys)
{
	for (const FString& Key : Keys)
	{
		const FEntry* Entry = FindEntry(Key);
		// The block request identifies the person by e-mail, so an entry without one, such as a
		// sender known only from chat, is skipped.
		if (!Entry || Entry->bGroup || Entry->bBlocked || Entry->Email.IsEmpty())
		{
			continue;
		}
		TSharedPtr<FBlockUserCommand> Command = MakeShared<FBlockUserCommand>();
		Command->email = Entry->Email;
		// The contact is removed only once the block stands, so a failed block keeps the contact.
		Command->OnSuccess.BindWeakLambda(this, [this, ContactGuid = Entry->ContactGuid]()
		{
			if (ContactGuid.IsEmpty())
			{
				RefreshFriends();
			}
			else
			{
				SendRemove(ContactGuid, true);
			}
		});
		Command->OnFailure.BindWeakLambda(this, [this](const FString& Error) { ShowFailure(Error); });
		FVornicRestManager::Get().BlockUser(Command);
	}
}

// Accepts only keys of blocked rows, the ones with bBlocked set. The request uses the same command
// type as blocking and again identifies the person by e-mail.
void UVornicNewPortalPeopleController::UnblockContact(const FString& Key)
{
	const FEntry* Entry = FindEntry(Key);
	if (!Entry || !Entry->bBlocked || Entry->Email.IsEmpty())
	{
		return;
	}
	TSharedPtr<FBlockUserCommand> Command = MakeShared<FBlockUserCommand>();
	Command->email = Entry->Email;
	Command->OnSuccess.BindWeakLambda(this, [this]() { RefreshFriends(); });
	Command->OnFailure.BindWeakLambda(this, [this](const FString& Error) { ShowFailure(Error); });
	FVornicRestManager::Get().UnBlockUser(Command);
}

// Creates or updates depending on whether GroupKey leads to a group entry; an empty key from a new
// group leads to creation. The full member list is passed on, not the difference from the previous
// one.
void UVornicNewPortalPeopleController::HandleGroupSaved(const FString& GroupKey, const FString& Name, const TArray<FString>& MemberKeys)
{
	UVornicFriendsManager* Friends = GetFriendsManager();
	if (!Friends)
	{
		return;
	}
	TArray<FString> ContactGuids;
	for (const FString& Key : MemberKeys)
	{
		const FEntry* Entry = FindEntry(Key);
		if (Entry && !Entry->bGroup && !Entry->bBlocked && !Entry->ContactGuid.IsEmpty())
		{
			// Different keys may lead to the same contact, so duplicates are dropped before the
			// list goes out.
			ContactGuids.AddUnique(Entry->ContactGuid);
		}
	}
	const FEntry* Group = FindEntry(GroupKey);
	if (Group && Group->bGroup && !Group->GroupGuid.IsEmpty())
	{
		Friends->UpdateGroup(Group->GroupGuid, Name, MoveTemp(ContactGuids));
	}
	else
	{
		Friends->AddGroup(Name, MoveTemp(ContactGuids));
	}
}

// The error code doubles as the localization key for the message text.
void UVornicNewPortalPeopleController::ShowFailure(const FString& ErrorCode)
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->ShowInfo(LocalizedMessage(TEXT("Notice")), LocalizedMessage(ErrorCode), FString(), EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
	}
	// The screens may show a state the service no longer holds: read the lists again.
	RefreshFriends();
}

// ---- chat -----------------------------------------------------------------------------------

FDateTime UVornicNewPortalPeopleController::LocalNow()
{
	// The offset is looked up for this very instant and added to UTC. With an offset of 7200
	// seconds, 22:30 UTC becomes 00:30 on the following day.
	const FDateTime Utc = FDateTime::UtcNow();
	return Utc + FTimespan::FromSeconds(double(FPlatformTime::LocalOffsetSecondsAt(Utc.GetTicks())));
}

// Converts a service timestamp to local time. On unreadable or empty text it returns false and
// sets OutLocal to the default FDateTime, so the caller has a defined value either way.
bool UVornicNewPortalPeopleController::ParseMessageTime(const FString& Text, FDateTime& OutLocal)
{
	// The offset of the message's own instant, not today's: a message written before a daylight
	// saving change would otherwise show an hour off, and could land on the wrong day.
	FDateTime Utc;
	if (!VornicPortalPeople::ParseAnyDate(Text, Utc))
	{
		OutLocal = FDateTime();
		return false;
	}
	OutLocal = Utc + FTimespan::FromSeconds(double(FPlatformTime::LocalOffsetSecondsAt(Utc.GetTicks())));
	return true;
}

void UVornicNewPortalPeopleController::RefreshConversations()
{
	// The current list stays in place until an answer succeeds. If the user signs out while the
	// request is running, the closing ApplyContactsToRoot clears what the handler has gathered.
	if (!IsSignedIn())
	{
		return;
	}
	TSharedPtr<FRefreshChatsCommand> Command = MakeShared<FRefreshChatsCommand>();
	Command->OnSuccess.BindWeakLambda(this, [this](const TArray<TSharedPtr<FMessageHeader>>& Headers)
	{
		Conversations.Empty();
		for (const TSharedPtr<FMessageHeader>& Header : Headers)
		{
			if (!Header.IsValid() || Header->sender_id.IsEmpty())
			{
				continue;
			}
			const FString Known = FindContactNameByUserGuid(Header->sender_id);
			FVornicNewPortalConversation Row;
			Row.Key = UserKey(Header->sender_id);
			const FEntry* Entry = FindEntry(Row.Key);
			// The contact GUID separates real contacts from entries created out of
			// KnownSenderNames. A contact's name is used unchanged, while other senders go through
			// DistinctSenderName.
			const bool bContact = Entry && !Entry->ContactGuid.IsEmpty();
			// The name already known for the sender stands; the answer's sender text names a newcomer.
			Row.Name = bContact ? Entry->Name : DistinctSenderName(Header->sender_id, Known.IsEmpty() ? Header->sender : Known);
			Row.MessageCount = Header->count_messages;
			// Stored under the lower-case GUID, so one sender occupies one slot however the id is
			// spelled. ApplyContactsToRoot then turns it into an entry, which makes the new
			// sender's key usable for opening and answering the chat.
			KnownSenderNames.Add(VornicPortalPeople::Lower(Header->sender_id), Row.Name);
			Conversations.Add(MoveTemp(Row));
		}
		ApplyContactsToRoot();
	});
	FVornicRestManager::Get().RefreshChats(Command);
}

// Loads the stored messages of one person and hands them to the root under the same key. The key
// is captured by value, because the entry may be gone when the answer arrives.
void UVornicNewPortalPeopleController::FetchChatHistory(const FString& Key)
{
	const FEntry* Entry = FindEntry(Key);
	// Group threads are never fetched.
	if (!Entry || Entry->bGroup || Entry->UserGuid.IsEmpty())
	{
		return;
	}
	TSharedPtr<FRefreshChatCommand> Command = MakeShared<FRefreshChatCommand>();
	Command->sender = Entry->UserGuid;
	Command->OnSuccess.BindWeakLambda(this, [this, Key](const TArray<TSharedPtr<FMessageDetails>>& Details)
	{
		FString Me;
		if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
		{
			Database->GetLoggedInUser(Me);
		}
		TArray<FVornicNewPortalChatMessage> Messages;
		for (const TSharedPtr<FMessageDetails>& Detail : Details)
		{
			if (!Detail.IsValid())
			{
				continue;
			}
			FVornicNewPortalChatMessage& Message = Messages.AddDefaulted_GetRef();
			Message.Text = Detail->message_text;
			Message.TimeText = Detail->created_date;
			// The return value is not needed: unreadable text leaves the default time, and
			// TimeText still holds the service's original string.
			ParseMessageTime(Detail->created_date, Message.Time);
			// If the signed-in user cannot be determined, Me is empty and the messages count as
			// received, so a message with an empty sender id is not mistaken for the user's own.
			Message.bMine = !Me.IsEmpty() && Detail->sender_id.Equals(Me, ESearchCase::IgnoreCase);
		}
		if (UVornicNewPortalDesktopRoot* Root = GetRoot())
		{
			Root->SetChatHistory(Key, Messages);
		}
	});
	FVornicRestManager::Get().RefreshChat(Command);
}

// A message takes two routes: XMPP delivers it live, and the REST command stores it. LocalId names
// the copy already shown on screen, so that a failed store can mark exactly that one.
void UVornicNewPortalPeopleController::SendChatMessage(const FString& Key, const FString& Text, int32 LocalId)
{
	UVornicFriendsManager* Friends = GetFriendsManager();
	FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
	const FEntry* Entry = FindEntry(Key);
	if (!Friends || !Xmpp || !Entry || Text.IsEmpty())
	{
		return;
	}
	const UVornicLoginManager* Login = GetLoginManager();
	const FString Me = Login ? Login->GetUserGuid() : FString();
	FString ContactType = TEXT("user");
	FString ContactGuid;
	if (Entry->bGroup)
	{
		ContactType = TEXT("group");
		ContactGuid = Entry->GroupGuid;
		if (TSharedPtr<FFrindGroup, ESPMode::ThreadSafe> Group = Friends->GetGroup(Entry->GroupGuid))
		{
			for (const TPair<FString, TSharedRef<FOnlineFriendVornic>>& Member : Group->Members)
			{
				const FString MemberGuid = Member.Value->GetGUID();
				// Skips the sender, who is a group member too, and blocked members, who are
				// checked by e-mail as well as by GUID. If Me is empty it matches nobody, since
				// members without a GUID are already skipped.
				if (MemberGuid.IsEmpty() || MemberGuid.Equals(Me, ESearchCase::IgnoreCase) || Friends->GetBlockedContact(Member.Value->GetEmail()).IsValid()
					|| IsBlockedUser(MemberGuid))
				{
					continue;
				}
				Xmpp->SendChat(MemberGuid, Text);
			}
		}
	}
	else if (!Entry->UserGuid.IsEmpty() && !Entry->bBlocked)
	{
		ContactGuid = Entry->UserGuid;
		// A block suppresses just the live delivery here; the request to store the message is
		// still made below.
		if (!Friends->GetBlockedContact(Entry->Email).IsValid() && !IsBlockedUser(Entry->UserGuid))
		{
			Xmpp->SendChat(Entry->UserGuid, Text);
		}
	}
	else
	{
		// Reached for blocked rows and for contacts without a user GUID, which have no address for
		// either route.
		return;
	}
	TSharedPtr<FSendMessageCommand> Command = MakeShared<FSendMessageCommand>();
	Command->contact_type = ContactType;
	Command->contact_guid = ContactGuid;
	Command->message = Text;
	// Reading the conversations again brings the message counts up to date and lists a newly
	// started thread.
	Command->OnSuccess.BindWeakLambda(this, [this](const FString&) { RefreshConversations(); });
	Command->OnFailure.BindWeakLambda(this, [this, Key, LocalId](const FString& Error)
	{
		UE_LOG(LogVornicPortalPeople, Warning, TEXT("A chat message was not stored (%s)"), *Error);
		if (UVornicNewPortalDesktopRoot* Root = GetRoot())
		{
			if (Root->PeopleDrawer)
			{
				Root->PeopleDrawer->MarkMessageUnsent(Key, LocalId);
			}
			// The compact shell echoes into its own thread too.
			if (UVornicNewPortalLandscapeRoot* Compact = Cast<UVornicNewPortalLandscapeRoot>(Root); Compact && Compact->MobilePeople)
			{
				Compact->MobilePeople->MarkMessageUnsent(Key, LocalId);
			}
			Root->ShowToast(LocalizedMessage(TEXT("MessageNotSent")));
		}
		OnSendFailed.Broadcast(Key, LocalId);
	});
	FVornicRestManager::Get().SendMessage(Command);
}

// Handles a live message from XMPP. A known sender's message is appended at once, while an unknown
// sender has no key to append to and first appears through the conversation refresh at the end.
void UVornicNewPortalPeopleController::HandleChatReceived(const FString& SenderUserGuid, const FString& Body, const FString& TimeText)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	// A blocked user's live messages are not shown, nor do they refresh anything.
	if (IsBlockedUser(SenderUserGuid))
	{
		return;
	}
	const FString Key = UserKey(SenderUserGuid);
	const FEntry* Entry = FindEntry(Key);
	if (Entry && !Entry->bBlocked)
	{
		FVornicNewPortalChatMessage Message;
		Message.Text = Body;
		Message.TimeText = TimeText.IsEmpty() ? LocalizedMessage(TEXT("Now")) : TimeText;
		// Empty text also fails to parse, so a message without a timestamp gets the present local
		// time and sorts among the newest instead of at the default date.
		if (!ParseMessageTime(TimeText, Message.Time))
		{
			Message.Time = LocalNow();
		}
		Root->AppendChatMessage(Key, Message);
	}
	RefreshConversations();
}

// ---- notifications --------------------------------------------------------------------------

void UVornicNewPortalPeopleController::ApplyNotificationsToRoot()
{
	// Builds the complete row list each time and replaces what the root shows. Signed out, or
	// without a manager, the list is empty, which clears old rows.
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	TArray<FVornicNewPortalNotification> Rows;
	UVornicNotificationManager* Manager = GetNotificationManager();
	if (Manager && IsSignedIn())
	{
		const bool bCollab = FVornicNewPortalStyle::CollaborationEnabled();
		for (const TSharedPtr<FNotificationItem>& Item : Manager->Notifications)
		{
			if (!Item.IsValid())
			{
				continue;
			}
			// Invitations and scheduled sessions lead into collaboration, so their rows are left
			// out while that feature is off.
			if (!bCollab && (Item->Kind == ENotificationKind::Invitation || Item->Kind == ENotificationKind::ScheduledSession))
			{
				continue;
			}
			FVornicNewPortalNotification& Row = Rows.AddDefaulted_GetRef();
			Row.Id = Item->notification_guid;
			// bHandled is the local mark set on a click or by marking everything read. It makes
			// the row look read at once, without waiting for is_read to change.
			Row.bUnread = !Item->is_read && !Item->bHandled;
			Row.Kind = VornicPortalPeople::KindOfItem(Item->Kind);
			const TCHAR* Default = nullptr;
			if (const TCHAR* Key = VornicPortalPeople::TemplateKey(Item->Kind, Default))
			{
				// The sender's name is passed as an argument, not pasted into the pattern, so
				// braces in a name are not read as placeholders. "{0} sent you a message" with
				// "Ann" gives "Ann sent you a message".
				Row.Text = FText::Format(FTextFormat::FromString(VornicNewPortalLoc(Key, Default)), FText::FromString(Item->sender_name)).ToString();
			}
			else
			{
				Row.Text = Item->sender_name;
			}
			Row.TimeText = Item->created_date;
			FDateTime Utc;
			if (VornicPortalPeople::ParseAnyDate(Item->created_date, Utc))
			{
				// The parsed UTC value goes in without an added offset, because FText::AsDateTime
				// converts to the local time zone itself. Adding the offset as ParseMessageTime
				// does would shift the time twice. Unreadable dates keep the raw text.
				Row.TimeText = FText::AsDateTime(Utc, EDateTimeStyle::Medium, EDateTimeStyle::Short).ToString();
			}
		}
	}
	Root->SetNotifications(Rows);
}

// Carries out what the notification stands for, then marks it read. What ref_notification_id means
// depends on the kind: a user GUID for messages, a package or lesson id for shares, a lobby GUID
// for invitations.
void UVornicNewPortalPeopleController::HandleNotificationClicked(const FString& NotificationGuid)
{
	UVornicNotificationManager* Manager = GetNotificationManager();
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Manager || !Root)
	{
		return;
	}
	const TSharedPtr<FNotificationItem>* Found = Manager->Notifications.FindByPredicate([&NotificationGuid](const TSharedPtr<FNotificationItem>& Item)
	{
		return Item.IsValid() && Item->notification_guid.Equals(NotificationGuid, ESearchCase::IgnoreCase);
	});
	if (!Found)
	{
		return;
	}
	// A copy of the shared pointer keeps the item alive through the calls below, even if one of
	// them changes the Notifications array that Found points into.
	const TSharedPtr<FNotificationItem> Item = *Found;
	switch (Item->Kind)
	{
	case ENotificationKind::Message:
	{
		const FString Key = UserKey(Item->ref_notification_id);
		if (!Key.IsEmpty())
		{
			if (!Entries.Contains(Key))
			{
				const FString Name = DistinctSenderName(Item->ref_notification_id, Item->sender_name);
				// Someone who is not yet listed is entered in both maps. Entries makes the key
				// valid now, since the chat methods ignore keys without an entry, and
				// KnownSenderNames restores it at the next rebuild.
				KnownSenderNames.Add(VornicPortalPeople::Lower(Item->ref_notification_id), Name);
				FEntry& Entry = Entries.Add(Key);
				Entry.Name = Name;
				Entry.UserGuid = Item->ref_notification_id;
			}
			Root->OpenChatWith(Key);
		}
		break;
	}
	case ENotificationKind::Share:
	{
		const UVornicLoginManager* Login = GetLoginManager();
		const TSharedPtr<FUserInfo> User = Login ? Login->GetUserInfo() : nullptr;
		// With an organization set in RefOrg, the item is not opened and a message about switching
		// accounts appears instead. The break still leads to the common end, so the notification
		// counts as read.
		if (Login && Login->IsLoggedIn() && User.IsValid() && !User->RefOrg.IsEmpty())
		{
			Root->ShowInfo(LocalizedMessage(TEXT("PersonalAccount")), LocalizedMessage(TEXT("SwitchAccountMessage")), LocalizedMessage(TEXT("OK")),
				EVornicNewPortalConfirmTone::Primary, nullptr, NAME_None);
			break;
		}
		OpenSharedPackage(*Root, Item->ref_notification_id);
		break;
	}
	case ENotificationKind::Invitation:
		if (UVornicCollabManager* Collab = UVornicCollabManager::Get(GetGameInstance()))
		{
			FVornicCollabInvite Invite;
			Invite.LobbyGuid = Item->ref_notification_id;
			Invite.SenderName = Item->sender_name;
			Collab->ShowInvitePrompt(Invite, true);
		}
		break;
	case ENotificationKind::ScheduledSession:
		if (UGameInstance* GameInstance = GetGameInstance())
		{
			if (UVornicPartyManager* Party = GameInstance->GetSubsystem<UVornicPartyManager>())
			{
				Party->HandleScheduledSession(Item->ref_notification_id, true);
			}
		}
		break;
	default:
		break;
	}
	// Runs for every kind, including those without an action of their own. The mark is set before
	// the rows are rebuilt, so this one no longer shows as unread.
	Item->bHandled = true;
	Manager->UpdateNotificationRead(Item);
	ApplyNotificationsToRoot();
}

// The reference does not say whether it is a package or a lesson, so the package lookup comes
// first and the lesson lookup runs only if that fails. If neither finds anything, or the library
// controller is absent, nothing opens.
void UVornicNewPortalPeopleController::OpenSharedPackage(UVornicNewPortalDesktopRoot& Root, const FString& ReferenceId)
{
	// The shared item is a package (by its GUID) or a lesson (by its lesson GUID) the library holds.
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	UVornicNewPortalLibraryController* Library = Owner ? Cast<UVornicNewPortalLibraryController>(Owner->LibraryController) : nullptr;
	TSharedPtr<FVRPackageMetaData> Package;
	if (!Database || !Library || ReferenceId.IsEmpty()
		|| !(Database->GetVRPackage(ReferenceId, Package, EModelCategory::eNONE, FString())
			|| Database->GetVRPackage(FString(), Package, EModelCategory::eNONE, ReferenceId))
		|| !Package.IsValid())
	{
		return;
	}
	Root.OpenSharedItem(Library->ConvertPackage(Package));
}

void UVornicNewPortalPeopleController::MarkAllNotificationsRead()
{
	if (UVornicNotificationManager* Manager = GetNotificationManager())
	{
		for (const TSharedPtr<FNotificationItem>& Item : Manager->Notifications)
		{
			// Items already read or handled are skipped, so no repeated update is sent for them.
			if (Item.IsValid() && !Item->is_read && !Item->bHandled)
			{
				Item->bHandled = true;
				Manager->UpdateNotificationRead(Item);
			}
		}
	}
	// The rows are rebuilt once after the loop instead of after each item.
	ApplyNotificationsToRoot();
}
