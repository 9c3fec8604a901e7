/*
 * Turns portal UI events into calls on the collaboration manager, and pushes the manager's lobby
 * state back into the desktop root. Events arrive at HandleCollabEvent as a name with a string
 * payload; results return through the delegates that EnsureSubscribed binds, not as return values.
 * Opening and refreshing a lobby both end in ApplyCollabToRoot, which rebuilds rows, chat,
 * languages and audio from the managers. The model card takes its own path through
 * BuildCurrentPartyItem, and LastModelKey keeps it from being rebuilt when the model is unchanged.
 * BindRoot has to run for a root's events to arrive here.
 */
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalCollabController.h"

#include "Collab/VornicCollabManager.h"
#include "Collab/VornicCollabRecords.h"
#include "Engine/GameInstance.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPeopleController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformApplicationMisc.h"
#include "ImageUtils.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicFriendsManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicVRBranding.h"
#include "OnlineFriendsInterfaceVornic.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"
#include "VornicVoiceManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalCollab, Log, All);

namespace VornicPortalCollab
{
	// FLinearColor's constructor from FColor converts sRGB to linear, so the hex digits are the
	// colour as seen on screen, not linear components.
	FLinearColor FromHex(const FString& Hex) { return FLinearColor(FColor::FromHex(Hex)); }

	// Fallback avatar colours, chosen by row index modulo the count, so the list must not become
	// empty. It is built on each call, which reads the style's colours at that moment.
	TArray<FLinearColor> Palette()
	{
		return {FVornicNewPortalStyle::Accent(), FVornicNewPortalStyle::Blue(), FVornicNewPortalStyle::Green(), FromHex(TEXT("B388FF")),
			FromHex(TEXT("FF8FA3")), FromHex(TEXT("F6A55A"))};
	}

	// The muted colour of an invited member's state and of the hidden server status.
	FLinearColor InvitedColor() { return FVornicNewPortalStyle::Text7(); }
}

// Null when there is no game instance, so callers check the result before use.
UVornicCollabManager* UVornicNewPortalCollabController::GetCollab() const
{
	UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetSubsystem<UVornicCollabManager>() : nullptr;
}

UVornicNewPortalPeopleController* UVornicNewPortalCollabController::GetPeople() const
{
	return Owner ? Cast<UVornicNewPortalPeopleController>(Owner->PeopleController) : nullptr;
}

// Both the manager and the login manager are looked up again, since either may be gone by now.
// RemoveAll(this) drops the bindings of this object alone and leaves other listeners in place.
void UVornicNewPortalCollabController::Shutdown()
{
	if (UVornicLoginManager* Login = GetLoginManager())
	{
		Login->OnCollabReachableChanged.RemoveAll(this);
	}
	if (UVornicCollabManager* Collab = GetCollab())
	{
		Collab->OnLobbyChanged.RemoveAll(this);
		Collab->OnCreateLobbyComplete.RemoveAll(this);
		Collab->OnJoinLobbyComplete.RemoveAll(this);
		Collab->OnLobbyLeft.RemoveAll(this);
	}
	// The handle is valid only while a lobby refresh waits for a map to load. The delegate is
	// static and outlives this controller, so a waiting entry has to be taken out here.
	if (PostLoadMapHandle.IsValid())
	{
		FWorldDelegates::PostLoadMapWithWorld.Remove(PostLoadMapHandle);
	}
	if (UVornicNewPortalDesktopRoot* Root = BoundRoot.Get())
	{
		Root->OnCollabEvent.RemoveAll(this);
		Root->OnInviteToSession.RemoveAll(this);
		Root->OnInviteOpened.RemoveAll(this);
	}
	PostLoadMapHandle.Reset();
	// Clearing the flag lets a later EnsureSubscribed bind again.
	bSubscribed = false;
}

void UVornicNewPortalCollabController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (!Root)
	{
		return;
	}
	// Old bindings go first, so binding the same root twice still leaves one handler per event.
	// Without this, one click would run its handler twice, for instance sending a chat line two
	// times.
	Root->OnCollabEvent.RemoveAll(this);
	Root->OnInviteToSession.RemoveAll(this);
	Root->OnInviteOpened.RemoveAll(this);
	Root->OnCollabEvent.AddUObject(this, &UVornicNewPortalCollabController::HandleCollabEvent);
	// The lambda is bound weakly to this object, which also lets RemoveAll(this) find it. The two
	// trailing flags of the event are not used for a session invite.
	Root->OnInviteToSession.AddWeakLambda(this, [this](const FVornicNewPortalItemData& Item, const TArray<FString>& Contacts,
		const TArray<FString>& Groups, bool, bool) { HandleInviteToSession(Item, Contacts, Groups); });
	Root->OnInviteOpened.AddUObject(this, &UVornicNewPortalCollabController::HandleInviteOpened);
	// The guest's name and e-mail come from the join modal as two fields.
	if (Root->JoinCollabModal)
	{
		Root->JoinCollabModal->OnJoinAsGuest.RemoveAll(this);
		Root->JoinCollabModal->OnJoinAsGuest.AddUObject(this, &UVornicNewPortalCollabController::HandleGuestJoin);
	}
	BoundRoot = Root;
}

// May be called repeatedly: it does nothing once subscribed, and a call made before the manager
// exists leaves the flag unset, so the next call tries again.
void UVornicNewPortalCollabController::EnsureSubscribed()
{
	UVornicCollabManager* Collab = GetCollab();
	if (bSubscribed || !Collab)
	{
		return;
	}
	Collab->OnLobbyChanged.AddUObject(this, &UVornicNewPortalCollabController::HandleLobbyChanged);
	Collab->OnCreateLobbyComplete.AddUObject(this, &UVornicNewPortalCollabController::HandleLobbyCreated);
	Collab->OnJoinLobbyComplete.AddUObject(this, &UVornicNewPortalCollabController::HandleLobbyJoined);
	Collab->OnLobbyLeft.AddUObject(this, &UVornicNewPortalCollabController::HandleLobbyLeft);
	bSubscribed = true;
	if (UVornicLoginManager* Login = GetLoginManager())
	{
		Login->OnCollabReachableChanged.AddUObject(this, &UVornicNewPortalCollabController::ApplyCollabReachable);
		// The delegate reports later changes, so the present state is applied once by hand. The
		// login manager speaks of unreachable and the handler takes reachable, hence the negation.
		ApplyCollabReachable(!Login->IsCollabServerUnreachable());
	}
}

// With a root, the root takes the new state; without one it goes straight to the shared style, so
// a change that comes before the root exists is not lost.
void UVornicNewPortalCollabController::ApplyCollabReachable(bool bReachable)
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->SetCollabReachable(bReachable);
	}
	else
	{
		FVornicNewPortalStyle::SetCollaborationReachable(bReachable);
	}
}

// Maps "vr" to 1, "mr" to 2 and anything else, an empty payload included, to 0, ignoring case.
// OpenCollabLobbyForCurrentParty reads the same numbers back when it sets the launch mode.
uint8 UVornicNewPortalCollabController::JoinModeOf(const FString& Payload)
{
	if (Payload.Equals(TEXT("mr"), ESearchCase::IgnoreCase))
	{
		return 2;
	}
	return Payload.Equals(TEXT("vr"), ESearchCase::IgnoreCase) ? 1 : 0;
}

// The manager's host flag counts only while in a lobby, so a flag left set outside one gives no
// host rights here.
bool UVornicNewPortalCollabController::IsHost() const
{
	const UVornicCollabManager* Collab = GetCollab();
	return Collab && Collab->IsInLobby() && Collab->bIsHost;
}

// Accepts both id forms that BuildParticipantRows hands out: a user GUID, or "peer:7" for a member
// whose PeerId is 7. PeerId -1 means no peer and is skipped, so "peer:-1" finds nobody. The
// returned pointer points into Members and is good only while that array lives unchanged.
const FVornicCollabMember* UVornicNewPortalCollabController::FindMemberById(const TArray<FVornicCollabMember>& Members, const FString& Id)
{
	for (const FVornicCollabMember& Member : Members)
	{
		if ((!Member.UserGuid.IsEmpty() && Member.UserGuid.Equals(Id, ESearchCase::IgnoreCase))
			|| (Member.PeerId != -1 && FString::Printf(TEXT("peer:%d"), Member.PeerId).Equals(Id, ESearchCase::IgnoreCase)))
		{
			return &Member;
		}
	}
	return nullptr;
}

// Names are compared as FName, which ignores case, and an unknown name has no effect. Without a
// manager all events are dropped, including the clipboard and audio ones that do not call it.
void UVornicNewPortalCollabController::HandleCollabEvent(const FString& InName, const FString& Payload)
{
	UVornicCollabManager* Collab = GetCollab();
	if (!Collab)
	{
		return;
	}
	const FName Name(*InName);
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (Name == FName(TEXT("Collab.Open")))
	{
		// In a lobby the payload is ignored and the current lobby is shown. Otherwise the payload
		// is the model's GUID for a new lobby, and the screen opens later, when HandleLobbyCreated
		// reports success.
		if (Collab->IsInLobby())
		{
			OpenCollabLobbyForCurrentParty();
		}
		else
		{
			Collab->CreateLobby(Payload, {}, FString());
		}
	}
	else if (Name == FName(TEXT("Collab.Start")))
	{
		// Only the host starts the session (the service and the relay check again).
		if (!IsHost())
		{
			UE_LOG(LogVornicPortalCollab, Warning, TEXT("A session start from a member who is not the host was refused"));
			return;
		}
		// The mode is stored before the start, so the payload of this event replaces whatever an
		// earlier Collab.Mode chose.
		Collab->JoinMode = JoinModeOf(Payload);
		Collab->StartSession();
	}
	else if (Name == FName(TEXT("Collab.Mode")))
	{
		Collab->JoinMode = JoinModeOf(Payload);
	}
	else if (Name == FName(TEXT("Collab.HideAvatar")))
	{
		Collab->bHideAvatarsChoice = Payload.Equals(TEXT("1"), ESearchCase::IgnoreCase);
	}
	else if (Name == FName(TEXT("Collab.End")))
	{
		// Leaves at once, without asking. Collab.RequestEnd is the event that asks first and
		// leaves from the dialog's callback.
		Collab->LeaveLobby();
	}
	else if (Name == FName(TEXT("Collab.RequestEnd")))
	{
		ShowExitConfirmation();
	}
	else if (Name == FName(TEXT("Collab.ModelChanged")))
	{
		// A report of the model already set stops here. This controller pushes models into the
		// root itself, so an echo of that push would otherwise set the same model again.
		if (!Payload.Equals(Collab->Model.Guid, ESearchCase::IgnoreCase))
		{
			Collab->SetModel(Payload, FString());
		}
	}
	else if (Name == FName(TEXT("Collab.LangWritten")))
	{
		Collab->SetLanguage(false, Payload);
	}
	else if (Name == FName(TEXT("Collab.LangVoice")))
	{
		Collab->SetLanguage(true, Payload);
	}
	else if (Name == FName(TEXT("Collab.CopyLink")) || Name == FName(TEXT("Collab.CopyMessage")))
	{
		// Both copy events share this step and differ in the toast alone. The copy also works
		// without a root; only the toast needs one.
		FPlatformApplicationMisc::ClipboardCopy(*Payload);
		if (Root)
		{
			Root->ShowToast(Name == FName(TEXT("Collab.CopyLink")) ? LocalizedMessage(VornicNewPortalLoc(TEXT("InvitationLinkCopied"), TEXT("Invitation link copied")))
																  : LocalizedMessage(VornicNewPortalLoc(TEXT("MessageCopied"), TEXT("Message copied"))));
		}
	}
	else if (Name == FName(TEXT("Collab.ChatSend")))
	{
		Collab->SendChat(Payload);
	}
	else if (Name == FName(TEXT("Collab.Mic")))
	{
		// The two toggles read unclear payloads in opposite ways: the microphone goes on only for
		// "1", the speaker goes off only for "0". An empty payload therefore means microphone off
		// and speaker on.
		Collab->SetMic(Payload.Equals(TEXT("1"), ESearchCase::IgnoreCase));
	}
	else if (Name == FName(TEXT("Collab.Speaker")))
	{
		Collab->SetSpeaker(!Payload.Equals(TEXT("0"), ESearchCase::IgnoreCase));
	}
	else if (Name == FName(TEXT("Collab.AudioInput")))
	{
		FVornicVoiceManager::Get().SetAudioInputDevice(Payload);
		// The lobby's choice is the device's default microphone from now on, as the settings page's is.
		if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
		{
			GameInstance->DefaultMicName = Payload;
		}
		if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
		{
			Database->UpdateSettings(Payload, TEXT("default_mic"));
		}
		// Reads the device lists back from the voice manager, so the root marks the device that is
		// really active and not just the one asked for.
		ApplyAudioToRoot();
	}
	else if (Name == FName(TEXT("Collab.AudioOutput")))
	{
		FVornicVoiceManager::Get().SetAudioOutputDevice(Payload);
		ApplyAudioToRoot();
	}
	else if (Name == FName(TEXT("Collab.JoinAsGuest")))
	{
		// Taken from the join modal's two fields (HandleGuestJoin): the joined text form cannot
		// tell a "|" in the name from the separator.
	}
	else if (Name == FName(TEXT("Collab.Kick")))
	{
		// Asks first; the kick itself happens in the dialog's callback.
		ShowKickConfirmation(Payload);
	}
}

// The party manager takes the guest join when the game instance has one. The collaboration manager
// is the fallback, so one submit never starts two joins.
void UVornicNewPortalCollabController::HandleGuestJoin(const FString& GuestName, const FString& GuestEmail)
{
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (UVornicPartyManager* Party = GameInstance ? GameInstance->GetPartyManager() : nullptr)
	{
		Party->GuestJoinFromInvite(GuestName, GuestEmail);
	}
	else if (UVornicCollabManager* Collab = GetCollab())
	{
		Collab->GuestJoin(GuestName, GuestEmail);
	}
}

void UVornicNewPortalCollabController::ShowExitConfirmation()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	// Read when the dialog opens, and it chooses the wording alone; confirming calls LeaveLobby
	// for host and guest alike.
	const bool bHost = IsHost();
	// The dialog can stay open longer than this controller lives, so the callback holds a weak
	// pointer and looks the manager up again when the user confirms.
	TWeakObjectPtr<UVornicNewPortalCollabController> Weak(this);
	Root->ShowConfirmation(VornicNewPortalLoc(TEXT("ExitCollaborationNP"), TEXT("Exit collaboration?")),
		bHost ? VornicNewPortalLoc(TEXT("ExitingWillEndTheCollaborationForEveryone"), TEXT("Exiting will end the collaboration for everyone."))
			  : VornicNewPortalLoc(TEXT("YouWillExitThisCollaboration"), TEXT("You will exit this collaboration.")),
		VornicNewPortalLoc(TEXT("ExitCollaboration"), TEXT("Exit collaboration")),
		[Weak]()
		{
			if (UVornicCollabManager* Collab = Weak.IsValid() ? Weak->GetCollab() : nullptr)
			{
				Collab->LeaveLobby();
			}
		},
		FName(TEXT("log-out")), EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
}

void UVornicNewPortalCollabController::ShowKickConfirmation(const FString& Id)
{
	UVornicCollabManager* Collab = GetCollab();
	// Kicking is the host's only; a member who is not the host is refused before anything is asked.
	if (!Collab || !IsHost() || Id.IsEmpty())
	{
		UE_LOG(LogVornicPortalCollab, Warning, TEXT("A kick from a member who is not the host was refused"));
		return;
	}
	// Kept in a local because Member points into this array; searching a temporary would leave the
	// pointer dangling.
	const TArray<FVornicCollabMember> Members = Collab->GetParticipants();
	const FVornicCollabMember* Member = FindMemberById(Members, Id);
	// Falls back from name to e-mail, and to an empty string when the id matches nobody, which
	// selects the general question below.
	const FString Name = Member ? (Member->Name.IsEmpty() ? Member->Email : Member->Name) : FString();
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	// With no root there is nowhere to ask, so the kick is carried out directly. The host check
	// above has already passed.
	if (!Root)
	{
		Collab->Kick(Id);
		return;
	}
	// The name is put in after translation, so a translated text may place {0} anywhere: with
	// "Ann" the English one reads "Are you sure you want to kick Ann?".
	const FString Body = Name.IsEmpty() ? VornicNewPortalLoc(TEXT("KickConfirm"), TEXT("Are you sure you want to kick this member?"))
										: VornicNewPortalLoc(TEXT("KickConfirmName"), TEXT("Are you sure you want to kick {0}?"))
											  .Replace(TEXT("{0}"), *Name, ESearchCase::IgnoreCase);
	TWeakObjectPtr<UVornicNewPortalCollabController> Weak(this);
	Root->ShowConfirmation(LocalizedMessage(TEXT("KickMember")), Body, LocalizedMessage(TEXT("Kick")),
		[Weak, Id]()
		{
			// The callback carries the id and not the member, because the participant array is
			// gone by then and the lobby may have changed while the dialog was open.
			if (UVornicCollabManager* Manager = Weak.IsValid() ? Weak->GetCollab() : nullptr)
			{
				Manager->Kick(Id);
			}
		},
		FName(TEXT("x")), EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
}

// Gathers the GUIDs of the chosen people and group members, takes out those already in the lobby,
// then invites the rest. With contacts A and B, a group of B and C, and A already present, B and C
// are invited. Item matters only when a lobby has to be created; an existing one keeps its model.
void UVornicNewPortalCollabController::HandleInviteToSession(const FVornicNewPortalItemData& Item, const TArray<FString>& ContactKeys,
	const TArray<FString>& GroupKeys)
{
	if (!Owner || !Owner->EnsureSignedIn())
	{
		return;
	}
	UVornicCollabManager* Collab = GetCollab();
	UVornicNewPortalPeopleController* People = GetPeople();
	if (!Collab || !People)
	{
		return;
	}
	TArray<FString> Guids;
	// Skips empty GUIDs and those already listed in any letter case, so a person picked both
	// directly and through a group gets one invitation.
	auto AddGuid = [&Guids](const FString& Guid)
	{
		if (!Guid.IsEmpty() && !Guids.ContainsByPredicate([&Guid](const FString& Other) { return Other.Equals(Guid, ESearchCase::IgnoreCase); }))
		{
			Guids.Add(Guid);
		}
	};
	// The dialog hands over its rows' keys; each names one person or group, whatever their names.
	for (const FString& Key : ContactKeys)
	{
		// The kind of the entry is checked as well as its presence, so a group's key among the
		// contacts is passed over.
		if (const UVornicNewPortalPeopleController::FEntry* Entry = People->FindEntry(Key); Entry && !Entry->bGroup)
		{
			AddGuid(Entry->UserGuid);
		}
	}
	UGameInstance* GameInstance = GetGameInstance();
	UVornicFriendsManager* Friends = GameInstance ? GameInstance->GetSubsystem<UVornicFriendsManager>() : nullptr;
	for (const FString& Key : GroupKeys)
	{
		const UVornicNewPortalPeopleController::FEntry* Entry = People->FindEntry(Key);
		if (!Friends || !Entry || !Entry->bGroup)
		{
			continue;
		}
		// The people entry holds only the group's GUID; its members come from the friends manager.
		// A group that manager does not know adds nobody.
		if (TSharedPtr<FFrindGroup, ESPMode::ThreadSafe> Group = Friends->GetGroup(Entry->GroupGuid))
		{
			for (const TPair<FString, TSharedRef<FOnlineFriendVornic>>& Member : Group->Members)
			{
				AddGuid(Member.Value->GetGUID());
			}
		}
	}
	// Participants include members whose status is not yet Joined, so people with an open
	// invitation are not invited again.
	for (const FVornicCollabMember& Member : Collab->GetParticipants())
	{
		Guids.RemoveAll([&Member](const FString& Guid) { return Guid.Equals(Member.UserGuid, ESearchCase::IgnoreCase); });
	}
	// With nobody left to invite, no lobby is created either.
	if (Guids.Num() == 0)
	{
		return;
	}
	if (Collab->IsInLobby())
	{
		Collab->Invite(Guids);
	}
	else
	{
		Collab->CreateLobby(Item.Guid, Guids, FString());
	}
}

// Ticks the people already in the lobby when the invite dialog opens. The user is left out, as are
// members without a GUID, since they have no user key.
void UVornicNewPortalCollabController::HandleInviteOpened(const FVornicNewPortalItemData& Item)
{
	UVornicCollabManager* Collab = GetCollab();
	UVornicNewPortalPeopleController* People = GetPeople();
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Collab || !People || !Root || !Collab->IsInLobby())
	{
		return;
	}
	const UVornicLoginManager* Login = GetLoginManager();
	const FString Me = Login ? Login->GetUserGuid() : FString();
	// The dialog's rows are ticked by their keys (a person by user GUID), never by display name,
	// which two contacts can share.
	TArray<FString> Keys;
	for (const FVornicCollabMember& Member : Collab->GetParticipants())
	{
		if (Member.UserGuid.IsEmpty() || Member.UserGuid.Equals(Me, ESearchCase::IgnoreCase))
		{
			continue;
		}
		const FString Key = UVornicNewPortalPeopleController::UserKey(Member.UserGuid);
		// A member who is not in the people list has no row to tick, so the key is dropped.
		if (People->FindEntry(Key))
		{
			Keys.AddUnique(Key);
		}
	}
	if (Keys.Num() > 0)
	{
		Root->ApplySharePreselection(Item.Guid, Keys, {}, false);
	}
}

void UVornicNewPortalCollabController::ShowInviteLogin(const FString& HostName)
{
	// The branding's own switch: the style's copy of it is made only when the portal is shown, and
	// an invitation can come before that.
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	const UVornicVRBranding* Branding = GameInstance ? GameInstance->GetBrandingManager() : nullptr;
	// Without a branding manager the invitation goes ahead; only a switch that is present and off
	// stops it.
	if (Branding && !Branding->BRANDED_EnableCollaboration)
	{
		return;
	}
	if (Owner)
	{
		// Comes before GetRoot, so that a root which exists only once the portal is shown is still
		// found below.
		Owner->ShowPortal();
	}
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->OpenJoinCollab(HostName);
	}
}

void UVornicNewPortalCollabController::ShowInviteLoginError(const FString& Message)
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->SetJoinCollabError(LocalizedMessage(Message));
	}
}

// A fingerprint for comparison, not meant to be split again: GUID "a1", title "Pump" and no
// thumbnail give "a1|Pump|". Title and thumbnail are part of it so that a change in either
// refreshes the card even when the GUID stays the same.
FString UVornicNewPortalCollabController::CurrentModelKey() const
{
	const UVornicCollabManager* Collab = GetCollab();
	return Collab ? FString::Printf(TEXT("%s|%s|%s"), *Collab->Model.Guid, *Collab->Model.Title, *Collab->Model.Thumbnail) : FString();
}

void UVornicNewPortalCollabController::HandleLobbyChanged()
{
	UVornicCollabManager* Collab = GetCollab();
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Collab || !Root || !Collab->IsInLobby())
	{
		return;
	}
	UGameInstance* GameInstance = GetGameInstance();
	UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
	// The root is not updated while the world is being torn down; the refresh is put off until the
	// next map has loaded. The handle check keeps it to one waiting entry however many changes
	// arrive meanwhile.
	if (World && World->IsTearingDown())
	{
		if (!PostLoadMapHandle.IsValid())
		{
			PostLoadMapHandle = FWorldDelegates::PostLoadMapWithWorld.AddUObject(this, &UVornicNewPortalCollabController::HandleMapLoadedAfterLobbyChange);
		}
		return;
	}
	const FString Key = CurrentModelKey();
	// Lobby changes also come for things other than the model, and building the card costs a
	// database lookup, so it is done only for a new key. After HandleLobbyLeft the stored key is
	// empty while a current one is at least "||", so the first comparison always differs.
	if (!Key.Equals(LastModelKey, ESearchCase::IgnoreCase))
	{
		LastModelKey = Key;
		Root->SetCollabModel(BuildCurrentPartyItem());
	}
	ApplyCollabToRoot();
}

void UVornicNewPortalCollabController::HandleMapLoadedAfterLobbyChange(UWorld* World)
{
	(void)World;
	// The entry works once. The handle is cleared before the refresh, because HandleLobbyChanged
	// registers a new wait only when the handle is invalid.
	FWorldDelegates::PostLoadMapWithWorld.Remove(PostLoadMapHandle);
	PostLoadMapHandle.Reset();
	HandleLobbyChanged();
}

void UVornicNewPortalCollabController::HandleLobbyCreated(bool bOk, const FString& Message)
{
	(void)Message;
	if (bOk)
	{
		OpenCollabLobbyForCurrentParty();
	}
}

void UVornicNewPortalCollabController::HandleLobbyJoined(bool bOk, const FString& Message)
{
	if (bOk)
	{
		OpenCollabLobbyForCurrentParty();
	}
	else if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		// The join modal is where the user is waiting, so the failure is shown there.
		Root->SetJoinCollabError(LocalizedMessage(Message));
	}
}

void UVornicNewPortalCollabController::HandleLobbyLeft()
{
	// Forgets the model, so a next lobby with the same one still counts as a change.
	LastModelKey.Reset();
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->CloseCollabLobby();
		Root->SetCollabActive(false);
	}
}

void UVornicNewPortalCollabController::OpenCollabLobbyForCurrentParty()
{
	UVornicCollabManager* Collab = GetCollab();
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Collab || !Root || !Collab->IsInLobby())
	{
		return;
	}
	// Stored before the card is sent, so a lobby change that follows with the same model does not
	// build it a second time.
	LastModelKey = CurrentModelKey();
	// The mode becomes two flags: 1 gives true and false, 2 gives false and true, 0 gives false
	// for both.
	Root->SetCollabLaunchMode(Collab->JoinMode == 1, Collab->JoinMode == 2);
	Root->OpenCollabLobby(BuildCurrentPartyItem());
	ApplyCollabToRoot();
}

// ---- display data ---------------------------------------------------------------------------

TArray<FVornicNewPortalCollabParticipant> UVornicNewPortalCollabController::BuildParticipantRows() const
{
	TArray<FVornicNewPortalCollabParticipant> Rows;
	const UVornicCollabManager* Collab = GetCollab();
	if (!Collab)
	{
		return Rows;
	}
	const TArray<FLinearColor> Palette = VornicPortalCollab::Palette();
	const UVornicNewPortalPeopleController* People = GetPeople();
	const TArray<FVornicCollabMember> Members = Collab->GetParticipants();
	for (int32 Index = 0; Index < Members.Num(); ++Index)
	{
		const FVornicCollabMember& Member = Members[Index];
		// The reference stays valid through the pass because nothing else is added to Rows until
		// the next one.
		FVornicNewPortalCollabParticipant& Row = Rows.AddDefaulted_GetRef();
		Row.Name = Member.Name;
		// The name is looked for in steps: the member's own, then the contact name for the GUID,
		// then the e-mail, then the word "Invited", so a row is not left blank.
		if (Row.Name.IsEmpty() && !Member.UserGuid.IsEmpty() && People)
		{
			Row.Name = People->FindContactNameByUserGuid(Member.UserGuid);
		}
		if (Row.Name.IsEmpty())
		{
			Row.Name = Member.Email;
		}
		if (Row.Name.IsEmpty())
		{
			Row.Name = VornicNewPortalLoc(TEXT("Invited"), TEXT("Invited"));
		}
		// This id comes back as the payload of Collab.Kick, so its two forms must stay in step
		// with FindMemberById.
		Row.Id = !Member.UserGuid.IsEmpty() ? Member.UserGuid : FString::Printf(TEXT("peer:%d"), Member.PeerId);
		Row.bIsHost = Member.bIsHost;
		Row.bMicOn = Member.bMicOn;
		Row.bSpeaking = Member.bIsTalking && Member.bMicOn;
		// The order of these tests sets what wins: someone who has not joined shows as invited
		// even with an incompatible version, and a wrong version hides "In session" and "Ready".
		if (!Member.Status.Equals(TEXT("Joined"), ESearchCase::IgnoreCase))
		{
			Row.State = VornicNewPortalLoc(TEXT("Invited"), TEXT("Invited"));
			Row.StateColor = VornicPortalCollab::InvitedColor();
		}
		else if (!Member.bCompatibleVersion)
		{
			Row.State = VornicNewPortalLoc(TEXT("IncompatibleVersion"), TEXT("Incompatible Version"));
			Row.StateColor = FVornicNewPortalStyle::Red();
		}
		else if (Member.PeerId == -1 && !Collab->CurrentLaunchKey.IsEmpty())
		{
			Row.State = VornicNewPortalLoc(TEXT("InSession"), TEXT("In session"));
			Row.StateColor = FVornicNewPortalStyle::Accent();
		}
		else
		{
			Row.State = VornicNewPortalLoc(TEXT("Ready"), TEXT("Ready"));
			Row.StateColor = FVornicNewPortalStyle::Green();
		}
		// A member's own colour wins. Otherwise the row index picks from the six palette colours,
		// so the eighth row, index 7, gets 7 % 6 = 1, the blue one. The fallback belongs to the
		// position, so it can change when the list does.
		Row.AvatarColor = !Member.PreferredColor.IsEmpty() ? VornicPortalCollab::FromHex(Member.PreferredColor) : Palette[Index % Palette.Num()];
	}
	return Rows;
}

// Sends the whole lobby state on each call instead of differences, so it can follow any change.
// The model card is not part of it; callers send that separately.
void UVornicNewPortalCollabController::ApplyCollabToRoot()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	UVornicCollabManager* Collab = GetCollab();
	if (!Root || !Collab)
	{
		return;
	}
	const TArray<FVornicNewPortalCollabParticipant> Rows = BuildParticipantRows();
	TArray<FVornicNewPortalChatMessage> Chat;
	for (const FVornicCollabChatLine& Line : Collab->ChatLines)
	{
		FVornicNewPortalChatMessage& Message = Chat.AddDefaulted_GetRef();
		Message.Text = Line.Body;
		Message.SenderName = Line.Name;
		Message.TimeText = Line.Time;
		Message.bMine = Line.bMine;
		Message.bFromHost = Line.bFromHost;
		Message.bSystem = Line.bSystem;
	}
	const bool bHost = IsHost();
	Root->SetCollabIsHost(bHost);
	Root->SetCollabActive(Collab->IsInLobby());
	// Start needs a host, a chosen model, no launch key from a session already started, and no
	// request under way. Version mismatches are not part of this flag and go to the root in the
	// next call.
	Root->SetCollabStartEnabled(bHost && !Collab->Model.Guid.IsEmpty() && Collab->CurrentLaunchKey.IsEmpty() && !Collab->bRequestInFlight);
	Root->SetCollabVersionBlocked(!Collab->AreVersionsOk());
	// The model's languages as the host offers them; a guest's manager mirrors the host's.
	auto Options = [](const TArray<FVornicCollabLanguage>& Languages)
	{
		TArray<FVornicNewPortalLanguageOption> Out;
		for (const FVornicCollabLanguage& Language : Languages)
		{
			FVornicNewPortalLanguageOption& Option = Out.AddDefaulted_GetRef();
			Option.Code = Language.Tag;
			Option.Label = Language.Name;
		}
		return Out;
	};
	Root->SetCollabLanguages(Options(Collab->PackageLanguages.Written), Options(Collab->PackageLanguages.Voice), Collab->WrittenLanguage, Collab->VoiceLanguage,
		Collab->bLanguagesLoading);
	Root->SetCollabParticipantLimit(Collab->SeatLimit);
	Root->SetCollaborationData(Rows, Chat, Collab->GetInviteLink());
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	// A computer needs a headset for VR; other platforms are headsets or phones themselves.
	const bool bComputer = FVornicHardwareManager::IsWindows() || FVornicHardwareManager::IsMacOS() || FVornicHardwareManager::IsLinux();
	// On a computer, a missing hardware manager counts as no headset.
	Root->SetCollabVRAvailable(!bComputer || (Hardware && Hardware->HasHMD()));
	Root->SetCollabServerStatus(FString(), VornicPortalCollab::InvitedColor(), -1);
	ApplyAudioToRoot();
}

void UVornicNewPortalCollabController::ApplyAudioToRoot()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	// Used for input and output alike. Devices without an id are left out, since a choice comes
	// back as an id and could not be matched to them.
	auto Convert = [](const TArray<FVornicAudioDevice>& Devices, const FString& Active)
	{
		TArray<FVornicNewPortalAudioDevice> Out;
		for (const FVornicAudioDevice& Device : Devices)
		{
			if (!Device.Id.IsEmpty())
			{
				FVornicNewPortalAudioDevice& Entry = Out.AddDefaulted_GetRef();
				Entry.Id = Device.Id;
				Entry.Name = Device.Name;
				Entry.bSelected = Device.Id.Equals(Active, ESearchCase::IgnoreCase);
			}
		}
		return Out;
	};
	Root->SetCollabAudio(Convert(Voice.GetAudioInputDevices(), Voice.GetActiveAudioInputDeviceId()),
		Convert(Voice.GetAudioOutputDevices(), Voice.GetActiveAudioOutputDeviceId()));
	// The voice manager's own mute flags: the toggles are right also before any lobby exists.
	Root->SetCollabAudioToggles(!Voice.bInputMuted, !Voice.bOutputMuted);
}

// Prefers the library's own card and otherwise fills an item from what the lobby carries. It may
// start a cover download, so calling it is not a pure read.
FVornicNewPortalItemData UVornicNewPortalCollabController::BuildCurrentPartyItem()
{
	FVornicNewPortalItemData Item;
	const UVornicCollabManager* Collab = GetCollab();
	if (!Collab)
	{
		return Item;
	}
	// A model the user has locally is shown exactly as its library card.
	if (TSharedPtr<FVRPackageMetaData> Local = LocalModelPackage())
	{
		// Without a library controller even a local model falls through to the lobby's data below.
		if (UVornicNewPortalLibraryController* Library = Owner ? Cast<UVornicNewPortalLibraryController>(Owner->LibraryController) : nullptr)
		{
			return Library->ConvertPackage(Local);
		}
	}
	Item.Guid = Collab->Model.Guid;
	Item.Name = Collab->Model.Title.IsEmpty() ? VornicNewPortalLoc(TEXT("NoPackageSelected"), TEXT("No package selected")) : Collab->Model.Title;
	Item.Author = Collab->Model.Publisher;
	const FString& Url = Collab->Model.Thumbnail;
	if (!Url.IsEmpty())
	{
		// The first pass for a new address returns an item without a picture and requests it. When
		// the download ends, the item is built again and the cover is found here.
		if (UTexture2D* const* Cover = FindCover(Url))
		{
			Item.Thumbnail = *Cover;
		}
		else
		{
			RequestModelCover(Url);
		}
	}
	return Item;
}

TSharedPtr<FVRPackageMetaData> UVornicNewPortalCollabController::LocalModelPackage() const
{
	const UVornicCollabManager* Collab = GetCollab();
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	TSharedPtr<FVRPackageMetaData> Row;
	// The tests run left to right: GetVRPackage fills Row, and only then is Row examined. A lookup
	// that succeeds but yields an empty row counts as not local.
	if (!Collab || Collab->Model.Guid.IsEmpty() || !Database || !Database->GetVRPackage(Collab->Model.Guid, Row, EModelCategory::eNONE, FString())
		|| !Row.IsValid() || Row->Guid.IsEmpty())
	{
		return nullptr;
	}
	return Row;
}

// Returns a pointer to the map's value, so null means the address is unknown. It holds only until
// ModelCovers changes; the caller copies the texture pointer out at once.
UTexture2D* const* UVornicNewPortalCollabController::FindCover(const FString& Url) const
{
	for (const TPair<FString, UTexture2D*>& Cover : ModelCovers)
	{
		if (Cover.Key.Equals(Url, ESearchCase::IgnoreCase))
		{
			return &Cover.Value;
		}
	}
	return nullptr;
}

void UVornicNewPortalCollabController::RequestModelCover(const FString& Url)
{
	// The card can be rebuilt several times while a download is running, and the pending list
	// keeps those calls from starting it again.
	if (!Url.StartsWith(TEXT("http"), ESearchCase::IgnoreCase) || PendingCoverUrls.Contains(Url))
	{
		return;
	}
	// Each address is tried once per sub-controller, also when it fails.
	PendingCoverUrls.Add(Url);
	// Through the image transfer manager: http(s) only, and a body over its cap is never held.
	TWeakObjectPtr<UVornicNewPortalCollabController> WeakThis(this);
	FVornicImageTransfareManager::Get()->RequestImageFromUrl(Url, FOnImageTransferComplete::CreateLambda([WeakThis, Url](int32 Code, FString Path) {
		// The transfer ends later, when this controller may be gone, so Self is tested first in
		// the chain below. Codes from 1 to 399 pass with a non-empty path: 200 does, 0 and 404 do
		// not.
		UVornicNewPortalCollabController* Self = WeakThis.Get();
		// A cover passes the library's picture checks (type, bytes and pixels per side) before it is decoded.
		UTexture2D* Cover = Self && !Path.IsEmpty() && Code > 0 && Code <= 399 && UVornicNewPortalLibraryController::IsAcceptablePicture(Path)
			? FImageUtils::ImportFileAsTexture2D(Path)
			: nullptr;
		if (!Cover)
		{
			return;
		}
		// Stored before the lobby is checked, so the picture is kept even if the model has changed
		// meanwhile. BuildCurrentPartyItem below also needs it in the map to find it.
		Self->ModelCovers.Add(Url, Cover);
		const UVornicCollabManager* Collab = Self->GetCollab();
		UVornicNewPortalDesktopRoot* Root = Self->GetRoot();
		// If the host moved from one model to another during the download, the late cover is kept
		// but the card on screen is left alone.
		if (Collab && Root && Collab->IsInLobby() && Collab->Model.Thumbnail.Equals(Url, ESearchCase::IgnoreCase))
		{
			Root->SetCollabModel(Self->BuildCurrentPartyItem());
		}
	}),
		// The lobby's host named it: a peer's address, on the connections of what peers compose.
		EHttpConnectionPool::Composed);
}

// Refreshes the lobby's card when the library gets the picture of its model. A new picture does
// not change the model key, so HandleLobbyChanged would not rebuild the card, and it is sent
// directly here.
void UVornicNewPortalCollabController::HandleLibraryThumbnail(const FString& ImageId)
{
	const UVornicCollabManager* Collab = GetCollab();
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Collab || !Root || !Collab->IsInLobby() || Collab->Model.Guid.IsEmpty())
	{
		return;
	}
	// The library just stored the picture the lobby's converted card shows.
	const TSharedPtr<FVRPackageMetaData> Local = LocalModelPackage();
	// The library reports pictures of other packages too; only the id that belongs to the lobby's
	// local package leads to a refresh.
	if (Local.IsValid() && !ImageId.IsEmpty() && Local->ImageID.Equals(ImageId, ESearchCase::IgnoreCase))
	{
		Root->SetCollabModel(BuildCurrentPartyItem());
	}
}
