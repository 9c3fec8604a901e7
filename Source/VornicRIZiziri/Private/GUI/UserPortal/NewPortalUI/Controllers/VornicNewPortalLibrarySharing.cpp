// The library controller's sharing: who an item is shared with, sharing it with contacts and groups
// picked by their row keys, stopping a share, and the chat notice to the people who lost access.
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"

#include "Dom/JsonObject.h"
#include "Engine/GameInstance.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPeopleController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicFriendsManager.h"
#include "Managers/VornicLoginManager.h"
#include "Misc/DateTime.h"
#include "OnlineFriendsInterfaceVornic.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "VornicXMPPManager.h"

// Keeps an item's recipients in step between the server, the share modal and the details view.
// FetchSharedWith loads the list into SharedWithCache under the lower-case item GUID;
// HandleShareRequested compares the ticked rows with that cache to decide who is kept and who is
// removed, so the fetch has to come first for removals to be found. SendUnshare ends a single
// share and, on success, refetches the list and notifies the people who lost access. Recipients
// are stored by GUID, while the modal works with row keys from the people controller.
DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalSharing, Log, All);

namespace VornicNewPortalLibrarySharing
{
	bool ContainsGuid(const TArray<FSharedWithEntry>& Entries, const FString& Guid)
	{
		return Entries.ContainsByPredicate([&Guid](const FSharedWithEntry& Entry) { return Entry.Guid.Equals(Guid, ESearchCase::IgnoreCase); });
	}

	// The row key the people screens show for a contact or group GUID; empty when none shows it.
	FString RowKeyOf(const UVornicNewPortalPeopleController* People, const FString& Guid, bool bGroup)
	{
		if (!People || Guid.IsEmpty())
		{
			return FString();
		}
		for (const TPair<FString, UVornicNewPortalPeopleController::FEntry>& Pair : People->Entries)
		{
			const UVornicNewPortalPeopleController::FEntry& Entry = Pair.Value;
			// Blocked entries count as not shown. An existing share with a blocked contact
			// therefore gets no row key, and HandleShareRequested keeps it instead of removing it.
			if (Entry.bGroup == bGroup && !Entry.bBlocked && (bGroup ? Entry.GroupGuid : Entry.ContactGuid).Equals(Guid, ESearchCase::IgnoreCase))
			{
				return Pair.Key;
			}
		}
		return FString();
	}
}

using namespace VornicNewPortalLibrarySharing;

UVornicNewPortalPeopleController* UVornicNewPortalLibraryController::GetPeopleController() const
{
	return Owner ? Cast<UVornicNewPortalPeopleController>(Owner->PeopleController) : nullptr;
}

void UVornicNewPortalLibraryController::HandleShareOpened(const FVornicNewPortalItemData& Item)
{
	// True makes the fetch also answer the modal, which waits for its preselection.
	FetchSharedWith(Item.Guid, true);
}

void UVornicNewPortalLibraryController::HandleItemSelected(const FVornicNewPortalItemData& Item)
{
	// The recipients are fetched on selection only for items the user owns.
	if (Item.bIsOwned && !Item.Guid.IsEmpty())
	{
		FetchSharedWith(Item.Guid, false);
	}
}

void UVornicNewPortalLibraryController::HandleShareRequested(const FVornicNewPortalItemData& Item, const TArray<FString>& ContactKeys,
	const TArray<FString>& GroupKeys, bool bHasPermission, bool bIsOffline)
{
	if (!RequireSignIn())
	{
		return;
	}
	const TSharedPtr<FVRPackageMetaData> Meta = FindPackage(Item.Guid);
	if (!Meta.IsValid())
	{
		return;
	}
	const UVornicNewPortalPeopleController* People = GetPeopleController();
	// The ticked recipients, by GUID; keys that name nobody are left out.
	TArray<FSharedWithEntry> Ticked;
	auto AddTicked = [&Ticked](const FString& Guid, bool bGroup) {
		if (Guid.IsEmpty())
		{
			return;
		}
		// Removing before adding keeps each GUID once, whatever its case, and the last tick
		// decides the kind: a GUID added as a contact and then as a group ends up as a group.
		Ticked.RemoveAll([&Guid](const FSharedWithEntry& Entry) { return Entry.Guid.Equals(Guid, ESearchCase::IgnoreCase); });
		Ticked.Add({Guid, bGroup});
	};
	for (const FString& Key : ContactKeys)
	{
		const UVornicNewPortalPeopleController::FEntry* Entry = People ? People->FindEntry(Key) : nullptr;
		// The key must lead to an entry of the expected kind, so a group's key among the contact
		// keys is skipped.
		if (Entry && !Entry->bGroup && !Entry->bBlocked)
		{
			AddTicked(Entry->ContactGuid, false);
		}
	}
	for (const FString& Key : GroupKeys)
	{
		const UVornicNewPortalPeopleController::FEntry* Entry = People ? People->FindEntry(Key) : nullptr;
		if (Entry && Entry->bGroup)
		{
			AddTicked(Entry->GroupGuid, true);
		}
	}

	// Earlier recipients: unticked ones that the modal showed lose access; those it could not show
	// (no longer among the contacts) stay.
	const TArray<FSharedWithEntry> Earlier = SharedWithCache.FindRef(Item.Guid.ToLower());
	TArray<FSharedWithEntry> Removed;
	// Example: earlier recipients are A, B and C, the ticks are A and D, and only C has no row.
	// Kept becomes A, D, C and Removed becomes B.
	TArray<FSharedWithEntry> Kept = Ticked;
	for (const FSharedWithEntry& Entry : Earlier)
	{
		if (ContainsGuid(Ticked, Entry.Guid))
		{
			continue;
		}
		if (RowKeyOf(People, Entry.Guid, Entry.bIsGroup).IsEmpty())
		{
			Kept.Add(Entry);
		}
		else
		{
			Removed.Add(Entry);
		}
	}
	// Nothing ticked and nobody shared with before: there is no request to send.
	if (Kept.Num() == 0 && Removed.Num() == 0)
	{
		return;
	}
	// The share names everyone still reached, not only newcomers: it carries the permission and
	// offline switches, which a confirm may have changed for the people already shared with alone.
	if (Kept.Num() > 0)
	{
		UVornicContentManager* Content = GetContentManager();
		if (Content)
		{
			TMap<FString, EContactType> Targets;
			for (const FSharedWithEntry& Entry : Kept)
			{
				Targets.Add(Entry.Guid, Entry.bIsGroup ? EContactType::Group : EContactType::Contact);
			}
			// The answer can arrive after the controller is gone, hence the weak pointer.
			TWeakObjectPtr<UVornicNewPortalLibraryController> WeakThis(this);
			const FString ItemGuid = Item.Guid;
			Content->ShareItem(Meta, Targets, bHasPermission, bIsOffline, [WeakThis, ItemGuid]() {
				if (UVornicNewPortalLibraryController* Self = WeakThis.Get())
				{
					// Reloads the list, so the cache and the details view follow what the server
					// now holds.
					Self->FetchSharedWith(ItemGuid, false);
				}
			});
		}
	}
	// One request per removed recipient, sent without waiting for the share's answer. Kept goes
	// along so that the notice can skip people who still have access another way.
	for (const FSharedWithEntry& Entry : Removed)
	{
		SendUnshare(Item.Guid, Entry, Kept);
	}
}

void UVornicNewPortalLibraryController::HandleUnshareRequested(const FString& ItemGuid, const FString& TargetGuid, const FString& TargetName, bool bIsGroup)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	// The sign-in check stands last, so it is reached only when there is something to confirm.
	if (!Root || ItemGuid.IsEmpty() || TargetGuid.IsEmpty() || !RequireSignIn())
	{
		return;
	}
	const FString Title = LocalizedMessage(VornicNewPortalLoc(TEXT("StopSharing"), TEXT("Stop sharing?")));
	// The name is put in after localization, so translations can place {0} wherever their grammar
	// needs it.
	const FString Body = LocalizedMessage(VornicNewPortalLoc(TEXT("StopSharingMsg"), TEXT("\"{0}\" will no longer have access to this model.")))
							 .Replace(TEXT("{0}"), *TargetName);
	const FString Confirm = LocalizedMessage(VornicNewPortalLoc(TEXT("StopSharingConfirm"), TEXT("Stop sharing")));
	TWeakObjectPtr<UVornicNewPortalLibraryController> WeakThis(this);
	Root->ShowConfirmation(Title, Body, Confirm, [WeakThis, ItemGuid, TargetGuid, bIsGroup]() {
		UVornicNewPortalLibraryController* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		// The cache is read when the user confirms, not when the dialog opens, so a list refreshed
		// in between is used. The target is then taken out, or it would count as still reached and
		// get no notice.
		TArray<FSharedWithEntry> Kept = Self->SharedWithCache.FindRef(ItemGuid.ToLower());
		Kept.RemoveAll([&TargetGuid](const FSharedWithEntry& Entry) { return Entry.Guid.Equals(TargetGuid, ESearchCase::IgnoreCase); });
		Self->SendUnshare(ItemGuid, {TargetGuid, bIsGroup}, Kept);
	}, TEXT("trash-2"), EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
}

void UVornicNewPortalLibraryController::SendUnshare(const FString& ItemGuid, const FSharedWithEntry& Entry, const TArray<FSharedWithEntry>& Kept)
{
	TSharedPtr<FDeleteContentCommand> Command = MakeShared<FDeleteContentCommand>();
	Command->ContentGuid = ItemGuid;
	Command->ContactGuid = Entry.Guid;
	Command->Category = EModelCategory::eSHARED;
	// A weak lambda is skipped once the controller is destroyed, which is what allows capturing
	// this. The notice goes out only here, so nobody is told of a removal the server did not
	// accept.
	Command->OnSuccess.BindWeakLambda(this, [this, ItemGuid, Entry, Kept](const FString&) {
		FetchSharedWith(ItemGuid, false);
		NotifyUnshared(ItemGuid, {Entry}, Kept);
	});
	Command->OnFailure.BindWeakLambda(this, [this, ItemGuid](const FString& Error) {
		UE_LOG(LogVornicPortalSharing, Warning, TEXT("Stopping a share failed: %s"), *Error);
		if (UVornicNewPortalDesktopRoot* Root = GetRoot())
		{
			Root->ShowInfo(LocalizedMessage(TEXT("Error")),
				LocalizedMessage(VornicNewPortalLoc(TEXT("StopSharingFailed"), TEXT("Sharing could not be stopped. Please try again."))),
				LocalizedMessage(TEXT("OK")), EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
		}
		// Refetched after a failure too, so the view shows the recipients the server still lists.
		FetchSharedWith(ItemGuid, false);
	});
	FVornicRestManager::Get().DeleteContent(Command);
}

void UVornicNewPortalLibraryController::FetchSharedWith(const FString& ItemGuid, bool bPreselectShareModal)
{
	const UVornicLoginManager* Login = GetLoginManager();
	if (ItemGuid.IsEmpty() || !Login || !Login->IsLoggedIn())
	{
		if (bPreselectShareModal && !ItemGuid.IsEmpty())
		{
			if (UVornicNewPortalDesktopRoot* Root = GetRoot())
			{
				// Signed out, there is no list to load, but the modal still gets an empty answer
				// so that it does not go on waiting.
				Root->ApplySharePreselection(ItemGuid, {}, {}, false);
			}
		}
		return;
	}
	TSharedPtr<FGetSharedWithCommand> Command = MakeShared<FGetSharedWithCommand>();
	Command->ContentGuid = ItemGuid;
	Command->OnSuccess.BindWeakLambda(this, [this, ItemGuid, bPreselectShareModal](const TArray<TSharedPtr<FUserListItem>>& List, bool bHasPermission) {
		UVornicNewPortalDesktopRoot* Root = GetRoot();
		if (!Root)
		{
			return;
		}
		TArray<FSharedWithEntry>& Entries = SharedWithCache.FindOrAdd(ItemGuid.ToLower());
		// Emptied before filling, so recipients dropped on the server do not linger from the
		// previous fetch.
		Entries.Reset();
		TArray<FString> Names;
		TArray<FString> Guids;
		TArray<bool> IsGroup;
		TArray<FString> ContactKeys;
		TArray<FString> GroupKeys;
		const UVornicNewPortalPeopleController* People = GetPeopleController();
		for (const TSharedPtr<FUserListItem>& Record : List)
		{
			if (!Record.IsValid())
			{
				continue;
			}
			// Any type other than Contact is treated as a group.
			const bool bGroup = Record->Type != EContactType::Contact;
			Entries.Add({Record->Guid, bGroup});
			Names.Add(Record->Name);
			Guids.Add(Record->Guid);
			IsGroup.Add(bGroup);
			// A recipient without a row is still named in the details view and kept in the cache,
			// but cannot be ticked in advance. HandleShareRequested relies on the same lookup to
			// leave such a recipient's access alone.
			const FString Key = RowKeyOf(People, Record->Guid, bGroup);
			if (!Key.IsEmpty())
			{
				(bGroup ? GroupKeys : ContactKeys).Add(Key);
			}
		}
		Root->SetSelectedItemSharedWith(ItemGuid, Names, Guids, IsGroup);
		if (bPreselectShareModal)
		{
			Root->ApplySharePreselection(ItemGuid, ContactKeys, GroupKeys, bHasPermission);
		}
	});
	Command->OnFailure.BindWeakLambda(this, [this, ItemGuid, bPreselectShareModal](const FString&) {
		// With the entry gone, HandleShareRequested finds no earlier recipients and so has nobody
		// to remove.
		SharedWithCache.Remove(ItemGuid.ToLower());
		// The share modal waits for its preselection; without one it may go on with nobody removed.
		if (UVornicNewPortalDesktopRoot* Root = bPreselectShareModal ? GetRoot() : nullptr)
		{
			Root->ApplySharePreselection(ItemGuid, {}, {}, false);
		}
	});
	FVornicRestManager::Get().GetSharedWith(Command);
}

// Turns removed shares into the users to notify: group members and contacts are resolved to user
// GUIDs, then those still reached through a kept share, and the signed-in user, are left out.
// Example: a removed group holds U1, U2 and the user, and U2 is also kept as a contact, so only U1
// is returned.
TArray<FString> UVornicNewPortalLibraryController::UnshareRecipients(const TArray<FSharedWithEntry>& Removed, const TArray<FSharedWithEntry>& Kept) const
{
	const UGameInstance* GameInstance = GetGameInstance();
	const UVornicFriendsManager* Friends = GameInstance ? GameInstance->GetSubsystem<UVornicFriendsManager>() : nullptr;
	if (!Friends)
	{
		return {};
	}
	auto UsersBehind = [Friends](const TArray<FSharedWithEntry>& Entries) {
		TArray<FString> Users;
		auto AddUser = [&Users](const FString& Guid) {
			// A user who is in two groups, or is both a member and a contact, is listed once.
			if (!Guid.IsEmpty() && !Users.ContainsByPredicate([&Guid](const FString& Known) { return Known.Equals(Guid, ESearchCase::IgnoreCase); }))
			{
				Users.Add(Guid);
			}
		};
		for (const FSharedWithEntry& Entry : Entries)
		{
			if (Entry.bIsGroup)
			{
				if (const TSharedPtr<FFrindGroup, ESPMode::ThreadSafe> Group = Friends->GetGroup(Entry.Guid))
				{
					for (const TPair<FString, TSharedRef<FOnlineFriendVornic>>& Member : Group->Members)
					{
						AddUser(Member.Value->GetGUID());
					}
				}
				// A group the friends manager does not know adds no users.
				continue;
			}
			for (const TPair<FString, TSharedRef<FOnlineFriendVornic>>& Pair : Friends->ContactsByContactGuid)
			{
				// Entries carry contact GUIDs while notices are addressed by user GUID, so the
				// matching contact is looked up and its user GUID taken.
				if (Pair.Value->GetContactGUID().Equals(Entry.Guid, ESearchCase::IgnoreCase))
				{
					AddUser(Pair.Value->GetGUID());
					break;
				}
			}
		}
		return Users;
	};
	const TArray<FString> StillReached = UsersBehind(Kept);
	const UVornicLoginManager* Login = GetLoginManager();
	const TSharedPtr<FUserInfo> Me = Login ? Login->GetUserInfo() : nullptr;
	TArray<FString> Recipients;
	for (const FString& User : UsersBehind(Removed))
	{
		const bool bStill = StillReached.ContainsByPredicate([&User](const FString& Known) { return Known.Equals(User, ESearchCase::IgnoreCase); });
		const bool bSelf = Me.IsValid() && Me->Guid.Equals(User, ESearchCase::IgnoreCase);
		if (!bStill && !bSelf)
		{
			Recipients.Add(User);
		}
	}
	return Recipients;
}

// Builds the chat message; queue_type "unshare" tells its kind, and the timestamp is UTC in ISO
// 8601 form.
TSharedPtr<FJsonObject> UVornicNewPortalLibraryController::MakeUnshareNotice(const FString& ItemGuid, const FString& SenderId, const FString& SenderName)
{
	TSharedPtr<FJsonObject> Notice = MakeShared<FJsonObject>();
	Notice->SetStringField(TEXT("queue_type"), TEXT("unshare"));
	Notice->SetStringField(TEXT("timestamp"), FDateTime::UtcNow().ToIso8601());
	Notice->SetStringField(TEXT("content_guid"), ItemGuid);
	Notice->SetStringField(TEXT("sender_id"), SenderId);
	Notice->SetStringField(TEXT("sender_name"), SenderName);
	return Notice;
}

void UVornicNewPortalLibraryController::NotifyUnshared(const FString& ItemGuid, const TArray<FSharedWithEntry>& Removed, const TArray<FSharedWithEntry>& Kept)
{
	FVornicXMPPManager* Chat = FVornicXMPPManager::Get();
	if (!Chat || Removed.Num() == 0)
	{
		return;
	}
	const UVornicLoginManager* Login = GetLoginManager();
	const TSharedPtr<FUserInfo> Me = Login ? Login->GetUserInfo() : nullptr;
	// Without user info the sender fields are sent as empty strings.
	const FString SenderId = Me.IsValid() ? Me->Guid : FString();
	const FString SenderName = Me.IsValid() ? Me->Name : FString();
	for (const FString& Recipient : UnshareRecipients(Removed, Kept))
	{
		// A notice is built for each recipient, so no two messages share one JSON object.
		Chat->SendChatJson(Recipient, MakeUnshareNotice(ItemGuid, SenderId, SenderName));
	}
}
