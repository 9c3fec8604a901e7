/*
 * Plays guided tours over the portal: a looping timer looks at what is on screen and starts the
 * portal, item or lobby tour once things have been calm long enough. One runner plays one tour at
 * a time, so polling, the lobby's help event and a replay all go through it. Step lists are built
 * at each start from the sign-in state and device type, then handed over with an overlay hosted on
 * the desktop root. If the root is replaced mid-tour, the tour id and step index are kept for the
 * next start. OnInit has to come first, since nothing starts without the runner.
 */
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalTourController.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/Tour/VornicTourOverlay.h"
#include "GUI/Tour/VornicTourRunner.h"
#include "GUI/Tour/VornicTourStore.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicLoginManager.h"
#include "TimerManager.h"

// The done state is looked up under these names, so a renamed id no longer finds what was kept
// under the old one. They are also compared with ResumeTourId to decide whether a start continues
// an interrupted tour. The portal tour's id comes from FVornicTourStore instead.
const FName UVornicNewPortalTourController::ItemTourId(TEXT("Portal.Item"));
const FName UVornicNewPortalTourController::CollabTourId(TEXT("Portal.Collab"));

namespace VornicNewPortalTourSteps
{
	// The two limits below are reached in whole polls of this length: 1.5 seconds of quiet takes
	// three polls and 1.0 second of open lobby takes two. Poll adds this same constant to its
	// counters, so the timer rate and the counted time stay in step.
	constexpr float PollSeconds = 0.5f;
	constexpr float QuietNeeded = 1.5f;
	constexpr float LobbyNeeded = 1.0f;

	// Appends steps and hands back the new one for its optional fields.
	struct FVornicTourSteps
	{
		TArray<FVornicTourStep> Steps;

		// The returned reference points into Steps and holds only until the next Add, which may
		// move the array's memory. Set the optional fields straight away, as the callers do.
		FVornicTourStep& Add(const FName& Anchor, const FName& Icon, const FString& Title, const FString& Body)
		{
			FVornicTourStep& Step = Steps.AddDefaulted_GetRef();
			Step.Anchor = Anchor;
			Step.Icon = Icon;
			Step.Title = Title;
			Step.Body = Body;
			return Step;
		}
	};

	FString L(const TCHAR* Key, const TCHAR* English) { return VornicNewPortalLoc(Key, English); }

	// The compact shell counts as not desktop even on a computer, so texts chosen with this follow
	// the layout and not the hardware.
	bool IsDesktopLayout() { return !FVornicNewPortalStyle::IsVRShell() && !FVornicNewPortalStyle::IsCompactShell(); }
	// A headset can itself be a mobile platform, so the VR shell is excluded explicitly; otherwise
	// a headset user could be told to tap.
	bool IsTouch() { return FVornicNewPortalStyle::IsMobilePlatform() && !FVornicNewPortalStyle::IsVRShell(); }

	// The game instance of the world the command runs in, else the game viewport's.
	void ReplayTourCommand(UWorld* World)
	{
		// World may be null when the command is run, hence the fallback to the game viewport. If
		// that gives no game instance either, Portal and Tours end up null and just the stored
		// state is reset.
		UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
		if (!GameInstance && GEngine && GEngine->GameViewport)
		{
			GameInstance = GEngine->GameViewport->GetGameInstance();
		}
		UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr;
		if (UVornicNewPortalTourController* Tours = Portal ? Cast<UVornicNewPortalTourController>(Portal->TourController) : nullptr)
		{
			Tours->ReplayTours();
			return;
		}
		// No portal here: the scene tours show again on the next scene.
		FVornicTourStore::ResetAll();
	}

	// Constructing this static object registers the console command, and destroying it unregisters
	// the command again, so no other code has to call anything.
	FAutoConsoleCommandWithWorld GReplayTourCommand(TEXT("Vornic.ReplayTour"),
		TEXT("Show the first-time tours again (the portal ones now, the scene ones on the next scene)."),
		FConsoleCommandWithWorldDelegate::CreateStatic(&ReplayTourCommand));
}

void UVornicNewPortalTourController::OnInit()
{
	Runner = NewObject<UVornicTourRunner>(this, TEXT("PortalTourRunner"));
	if (UGameInstance* GameInstance = Owner ? Owner->GetGameInstance() : nullptr)
	{
		// The timer belongs to the game instance and not to a world, so polling carries on across
		// level changes. Without an Owner or game instance no timer is set; StartTour would refuse
		// as well, because it also needs Owner.
		GameInstance->GetTimerManager().SetTimer(PollTimer, this, &UVornicNewPortalTourController::Poll, VornicNewPortalTourSteps::PollSeconds, true);
	}
}

// Undoes OnInit and BindRoot: stops the polling, unhooks the root's event and ends a running tour.
// Each part copes with its object being gone already.
void UVornicNewPortalTourController::Shutdown()
{
	if (UGameInstance* GameInstance = Owner ? Owner->GetGameInstance() : nullptr)
	{
		GameInstance->GetTimerManager().ClearTimer(PollTimer);
	}
	// ClearTimer is skipped when the game instance is already gone, so the handle is invalidated
	// separately to leave no stale one behind.
	PollTimer.Invalidate();
	if (UVornicNewPortalDesktopRoot* Root = BoundRoot.Get())
	{
		Root->OnCollabEvent.Remove(CollabHandle);
	}
	BoundRoot.Reset();
	if (Runner)
	{
		Runner->Abort();
	}
}

// Moves the controller to another root, or to none when Root is null. The old root's handler is
// removed first, because CollabHandle has room for one registration and is overwritten below.
void UVornicNewPortalTourController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (UVornicNewPortalDesktopRoot* Old = BoundRoot.Get())
	{
		Old->OnCollabEvent.Remove(CollabHandle);
	}
	BoundRoot = Root;
	if (Root)
	{
		CollabHandle = Root->OnCollabEvent.AddUObject(this, &UVornicNewPortalTourController::HandleCollabEvent);
	}
	// A tour on the old root resumes at the same step on the new one.
	if (Runner && Runner->IsRunning())
	{
		// Id and index are read before Abort ends the run they describe. StartTour later uses them
		// if the same tour is the next to start.
		ResumeTourId = Runner->GetTourId();
		ResumeStep = Runner->GetIndex();
		Runner->Abort();
		// Pretends the quiet time has already passed, so the next poll can resume at once: 1.5 +
		// 0.5 = 2.0, which is over the limit. If that poll finds the portal hidden, the lobby
		// expanded or an overlay open, the count goes back to zero.
		QuietSeconds = VornicNewPortalTourSteps::QuietNeeded;
	}
}

// Returns true when the setting belonged to this controller and was handled, false to leave the
// name to the caller.
bool UVornicNewPortalTourController::HandleSettingChanged(const FString& Name, const FString& Payload)
{
	(void)Payload;
	if (Name == TEXT("Help.ReplayTour"))
	{
		ReplayTours();
		return true;
	}
	return false;
}

// An explicit request for help in the lobby. It skips the done check and the waiting times that
// Poll applies, and replaces whatever tour is running.
void UVornicNewPortalTourController::HandleCollabEvent(const FString& Action, const FString& Payload)
{
	(void)Payload;
	if (Action != TEXT("Collab.Help") || !Runner)
	{
		return;
	}
	Runner->Abort();
	// Dropping the resume point makes StartTour begin at step 0, even if a lobby tour had been
	// interrupted halfway.
	ResumeTourId = NAME_None;
	StartTour(CollabTourId, BuildCollabSteps());
}

// Starts nothing itself: it forgets the done state and the resume point, and lets Poll choose the
// tour. That keeps the usual order, with the portal tour ahead of the item tour.
void UVornicNewPortalTourController::ReplayTours()
{
	FVornicTourStore::ResetAll();
	if (Runner)
	{
		Runner->Abort();
	}
	ResumeTourId = NAME_None;
	ResumeStep = 0;
	// Counts the quiet time as served, so the portal tour may start on the next poll if nothing
	// covers the portal then. With an overlay still open, the full wait begins after it closes.
	QuietSeconds = VornicNewPortalTourSteps::QuietNeeded;
}

// Decides on each tick whether to stop, wait or start. The checks are ordered by priority: a
// running tour first, then visibility, the expanded lobby, open overlays, the quiet time, the
// portal tour and last the item tour. At most one tour is started per call.
void UVornicNewPortalTourController::Poll()
{
	using namespace VornicNewPortalTourSteps;
	if (!Runner)
	{
		return;
	}
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	const bool bShown = Owner && Root && Owner->IsPortalVisible() && FVornicTourAnchors::IsOnScreen(Root);
	const bool bLobby = bShown && Root->IsCollabLobbyExpanded();
	// Counts how long the lobby has been open without a break, also while a tour is running; one
	// poll with the lobby closed or the portal hidden resets it.
	LobbyOpenSeconds = bLobby ? LobbyOpenSeconds + PollSeconds : 0.f;
	if (Runner->IsRunning())
	{
		// A lobby tour also ends when the lobby is folded away, since its steps point at lobby
		// controls. No resume point is stored here, so a later start begins at the first step.
		if (!bShown || (!bLobby && Runner->GetTourId() == CollabTourId))
		{
			Runner->Abort();
		}
		return;
	}
	if (!bShown)
	{
		QuietSeconds = 0.f;
		return;
	}
	if (bLobby)
	{
		QuietSeconds = 0.f;
		// An interrupted lobby tour may continue even if it is marked done, as can happen when it
		// was opened through help. Otherwise it must be new, and the lobby must have been open for
		// a second: the first poll counts 0.5 and waits, the second reaches 1.0 and starts.
		if ((ResumeTourId != CollabTourId && FVornicTourStore::IsDone(CollabTourId)) || LobbyOpenSeconds < LobbyNeeded)
		{
			// Leaving here also when the lobby tour is done keeps the portal and item tours from
			// starting over an expanded lobby.
			return;
		}
		StartTour(CollabTourId, BuildCollabSteps());
		return;
	}
	if (Root->IsAnyOverlayOpen())
	{
		QuietSeconds = 0.f;
		return;
	}
	QuietSeconds += PollSeconds;
	// Any interruption above has reset the count, so this asks for an unbroken calm: polls at 0.5
	// and 1.0 return, the one at 1.5 goes on.
	if (QuietSeconds < QuietNeeded)
	{
		return;
	}
	const UVornicLoginManager* Login = GetLoginManager();
	const bool bSignedIn = Login && Login->IsLoggedIn();
	// Resuming counts as much as not being done, so a portal tour cut off by a new root continues.
	// It comes before the item tour, which therefore waits until the portal tour is done.
	if (ResumeTourId == FVornicTourStore::Portal || !FVornicTourStore::IsDone(FVornicTourStore::Portal))
	{
		// Poll doesn't touch this counter while a tour runs, so starting from zero here gives the
		// user a fresh pause before the next tour.
		QuietSeconds = 0.f;
		StartTour(FVornicTourStore::Portal, BuildPortalSteps());
		return;
	}
	// The item tour needs a signed-in user; after a sign-in, a later poll picks it up without any
	// extra call.
	if (!bSignedIn || (ResumeTourId != ItemTourId && FVornicTourStore::IsDone(ItemTourId)))
	{
		return;
	}
	QuietSeconds = 0.f;
	// The item steps describe a selected model. If no selection can be made the tour isn't
	// started, and because the counter was just reset the next attempt comes three quiet polls
	// later.
	if (Root->EnsureTourSelection())
	{
		StartTour(ItemTourId, BuildItemSteps());
	}
}

// Common start for the three tours. It uses up the resume point whichever tour begins, but returns
// early without touching it when the owner, root or runner is missing.
void UVornicNewPortalTourController::StartTour(const FName& TourId, const TArray<FVornicTourStep>& Steps)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Owner || !Root || !Runner)
	{
		return;
	}
	// The stored step applies to the tour it was stored for. With the portal tour saved at step 4,
	// starting the portal tour gives 4, while starting the lobby tour gives 0 and discards the
	// saved step.
	const int32 StartIndex = TourId == ResumeTourId ? ResumeStep : 0;
	ResumeTourId = NAME_None;
	ResumeStep = 0;
	UVornicTourOverlay* Overlay = CreateWidget<UVornicTourOverlay>(Root, UVornicTourOverlay::StaticClass(), TEXT("PortalTourOverlay"));
	if (Overlay)
	{
		Root->HostTourOverlay(Overlay);
	}
	Runner->Start(TourId, Steps, Overlay, Root, StartIndex);
}

// Builds the action that tour steps run on entry, to have a model selected while the step is
// shown.
TFunction<void()> UVornicNewPortalTourController::SelectItemAction() const
{
	// The returned function can outlive this controller inside a step, so it holds a weak pointer
	// and looks up the root when called. It then acts on the root bound at that moment and does
	// nothing if either is gone.
	TWeakObjectPtr<const UVornicNewPortalTourController> WeakThis(this);
	return [WeakThis]()
	{
		const UVornicNewPortalTourController* Self = WeakThis.Get();
		if (UVornicNewPortalDesktopRoot* Root = Self ? Self->GetRoot() : nullptr)
		{
			Root->EnsureTourSelection();
		}
	};
}

// Order of the list is order of the tour. A signed-out user gets a sign-in step in place of the
// account step and no people or notifications steps, so the list has 13 entries instead of 15.
TArray<FVornicTourStep> UVornicNewPortalTourController::BuildPortalSteps() const
{
	using namespace VornicNewPortalTourSteps;
	namespace A = VornicTourAnchor;
	const UVornicLoginManager* Login = GetLoginManager();
	const bool bSignedIn = Login && Login->IsLoggedIn();
	const bool bDesktop = IsDesktopLayout();
	FVornicTourSteps S;
	// The opening and closing steps belong to no control: they pass no anchor and carry an icon
	// instead, the reverse of the steps between them.
	S.Add(NAME_None, TEXT("star"), L(TEXT("TourWelcomeTitle"), TEXT("Welcome to Vornic VR Viewer")),
		L(TEXT("TourWelcomeBody"),
			TEXT("Here is a one-minute tour of the essentials. Skip it if you like - you can replay it any time from Settings, About.")));
	if (bSignedIn)
	{
		S.Add(A::Account, NAME_None, L(TEXT("TourAccountTitle"), TEXT("Your account")),
			L(TEXT("TourAccountBody"), TEXT("Your profile, your avatar and signing out are in the account menu.")));
	}
	else
	{
		FString Body = L(TEXT("TourSignInBody"),
			TEXT("Sign in with your Vornic account to sync your models across devices, share them with your team and join collaboration sessions."));
		// Pairing is mentioned where typing is awkward. The space is joined on in code so that
		// each translated text remains a complete sentence.
		if (FVornicNewPortalStyle::IsVRShell() || FVornicNewPortalStyle::IsMobilePlatform())
		{
			Body += TEXT(" ");
			Body += L(TEXT("TourSignInPairBody"), TEXT("No keyboard needed: you can also pair this device with a code from the viewer on your computer."));
		}
		S.Add(A::SignIn, NAME_None, L(TEXT("TourSignInTitle"), TEXT("Sign in")), Body);
	}
	S.Add(A::Tabs, NAME_None, L(TEXT("TourTabsTitle"), TEXT("Your library")),
		L(TEXT("TourTabsBody"), TEXT("Switch between your own models, the ones shared with you, Vornic's sample models and your catalogs.")));
	S.Add(A::AddModel, NAME_None, L(TEXT("TourAddTitle"), TEXT("Add a model")),
		bDesktop ? L(TEXT("TourAddBodyDesktop"), TEXT("Import a VR package from your computer - or just drag the file onto the library. Upload it to the "
																 "cloud to reach it from your other devices and share it."))
				 : L(TEXT("TourAddBody"), TEXT("Import a VR package into your library. Uploaded models sync to all your devices and can be shared.")));
	S.Add(A::LaunchLink, NAME_None, L(TEXT("TourLinkTitle"), TEXT("Open a model from a link")),
		L(TEXT("TourLinkBody"), TEXT("Got a link to a model? Paste it here and choose how to open it - no need to add it to your library first.")));
	S.Add(A::Search, NAME_None, L(TEXT("TourSearchTitle"), TEXT("Find a model")),
		bDesktop ? L(TEXT("TourSearchBodyDesktop"), TEXT("Search the open library by name."))
				 : L(TEXT("TourSearchBodyCompact"), TEXT("Search the open library by name. Sorting and grouping are in here too.")));
	S.Add(A::Sort, NAME_None, L(TEXT("TourSortTitle"), TEXT("Sort and group")),
		L(TEXT("TourSortBody"), TEXT("Order the library by title, date or publisher, and choose whether catalogs or models come first.")));
	S.Add(A::ViewMode, NAME_None, L(TEXT("TourViewTitle"), TEXT("Grid or list")),
		L(TEXT("TourViewBody"), TEXT("Show the library as picture cards or as a compact list.")));
	FString LibraryBody;
	// The wording follows the input method: trigger, tap or click. A compact layout on a computer
	// still gets the mouse text, as IsTouch looks at the platform.
	if (FVornicNewPortalStyle::IsVRShell())
	{
		LibraryBody = L(TEXT("TourLibraryBodyVR"), TEXT("Point at a model and pull the trigger to see its details, versions and sharing options on the side."));
	}
	else if (IsTouch())
	{
		LibraryBody = L(TEXT("TourLibraryBodyTouch"), TEXT("Tap a model to see its details, versions and sharing options on the side."));
	}
	else
	{
		LibraryBody = L(TEXT("TourLibraryBodyMouse"), TEXT("Click a model to see its details, versions and sharing options on the side."));
	}
	S.Add(A::Library, NAME_None, L(TEXT("TourLibraryTitle"), TEXT("Pick a model")), LibraryBody);
	FVornicTourStep& Launch = S.Add(A::Launch, NAME_None, L(TEXT("TourLaunchTitle"), TEXT("Step inside")),
		FVornicNewPortalStyle::CollaborationEnabled()
			? L(TEXT("TourLaunchBodyCollab"), TEXT("Launch the selected model to walk through it - on this screen or in VR. Start a collaboration session "
													 "to meet others inside it."))
			: L(TEXT("TourLaunchBody"), TEXT("Launch the selected model to walk through it - on this screen or in VR.")));
	// This step speaks of the selected model, so it asks for a selection on entry and is marked as
	// not requiring its anchor. Both fields are set before the next Add, while the reference still
	// holds.
	Launch.bRequireAnchor = false;
	Launch.OnEnter = SelectItemAction();
	if (bSignedIn)
	{
		S.Add(A::People, NAME_None, L(TEXT("TourPeopleTitle"), TEXT("People and chat")),
			L(TEXT("TourPeopleBody"), TEXT("Add contacts and groups, chat with them and share models.")));
		S.Add(A::Notifications, NAME_None, L(TEXT("TourNotifTitle"), TEXT("Notifications")),
			L(TEXT("TourNotifBody"), TEXT("Shared models, invitations to collaboration sessions and messages arrive here.")));
	}
	S.Add(A::Settings, NAME_None, L(TEXT("TourSettingsTitle"), TEXT("Settings")),
		L(TEXT("TourSettingsBody"), TEXT("Language, light or dark look and text size, graphics quality, devices and more.")));
	S.Add(A::Help, NAME_None, L(TEXT("TourHelpTitle"), TEXT("Help")), L(TEXT("TourHelpBody"), TEXT("Step-by-step guides and the full documentation.")));
	S.Add(NAME_None, TEXT("check"), L(TEXT("TourDoneTitle"), TEXT("You're all set")),
		L(TEXT("TourDoneBody"), TEXT("The first time you open a model, a short guide shows how to move and look around. Replay this tour any time from "
									 "Settings, About.")));
	return S.Steps;
}

TArray<FVornicTourStep> UVornicNewPortalTourController::BuildItemSteps() const
{
	using namespace VornicNewPortalTourSteps;
	namespace A = VornicTourAnchor;
	const bool bVR = FVornicNewPortalStyle::IsVRShell();
	const bool bTouch = IsTouch();
	FVornicTourSteps S;
	// Wraps S.Add so that each item step asks for a selection again on entry. If the user clears
	// the selection during the tour, the next step tries to restore it. The returned reference has
	// the same short life as that of S.Add.
	auto Add = [&S, this](const FName& Anchor, const FString& Title, const FString& Body) -> FVornicTourStep&
	{
		FVornicTourStep& Step = S.Add(Anchor, NAME_None, Title, Body);
		Step.OnEnter = SelectItemAction();
		return Step;
	};
	// The first step introduces the panel as a whole and is the one item step that does not insist
	// on its anchor; the others keep the default.
	Add(A::ItemPanel, L(TEXT("TourItemTitle"), TEXT("Your model's panel")),
		L(TEXT("TourItemBody"), TEXT("Everything about the selected model lives here. Share, edit, upload, save and delete work on the models you own.")))
		.bRequireAnchor = false;
	Add(A::ItemFavorite, L(TEXT("TourFavTitle"), TEXT("Favourites")), L(TEXT("TourFavBody"), TEXT("Star a model to keep it at the top of your library.")));
	Add(A::ItemVersions, L(TEXT("TourVersionsTitle"), TEXT("Versions")),
		L(TEXT("TourVersionsBody"), TEXT("Switch between the versions uploaded for this model.")));
	Add(A::ItemStorage, L(TEXT("TourStorageTitle"), TEXT("Where it is")), L(TEXT("TourStorageBody"), TEXT("In the cloud, on this device, or both.")));
	Add(A::ItemOffline, L(TEXT("TourOfflineTitle"), TEXT("Available offline")),
		L(TEXT("TourOfflineBody"), TEXT("Keep a copy on this device to open it without internet.")));
	Add(A::ItemSharedWith, L(TEXT("TourSharedWithTitle"), TEXT("Shared with")),
		L(TEXT("TourSharedWithBody"), TEXT("The people and groups who can open this model. Remove anyone from here.")));
	Add(A::ItemShare, L(TEXT("TourShareTitle"), TEXT("Share")), L(TEXT("TourShareBody"), TEXT("Give contacts or groups access to the model.")));
	Add(A::ItemEdit, L(TEXT("TourEditTitle"), TEXT("Edit")), L(TEXT("TourEditBody"), TEXT("Rename it and change its picture, description and tags.")));
	Add(A::ItemUpload, L(TEXT("TourUploadTitle"), TEXT("Upload")),
		L(TEXT("TourUploadBody"),
			TEXT("Put a model that is only on this device into the cloud, so your other devices and the people you share with get it.")));
	Add(A::ItemSave, L(TEXT("TourSaveTitle"), TEXT("Save a copy")), L(TEXT("TourSaveBody"), TEXT("Export the model's VR package to a file.")));
	Add(A::ItemDelete, L(TEXT("TourDeleteTitle"), TEXT("Delete")), L(TEXT("TourDeleteBody"), TEXT("Remove the model from your library.")));
	// Device order is headset, then touch, then computer, and the next step uses the same order so
	// the two describe matching launch options.
	Add(A::ItemLaunchPrimary, L(TEXT("TourLaunchPrimaryTitle"), TEXT("Open it")),
		bVR ? L(TEXT("TourLaunchPrimaryVR"), TEXT("Step into the model in VR."))
			: bTouch ? L(TEXT("TourLaunchPrimaryTouch"), TEXT("Open the model in 3D on this device."))
					 : L(TEXT("TourLaunchPrimaryDesktop"), TEXT("Open the model on this computer's screen.")));
	// Title and body are picked by two separate conditions that have to agree: mixed reality in a
	// headset, augmented reality on touch, VR on a computer. Change them together.
	Add(A::ItemLaunchSecondary,
		bVR ? L(TEXT("TourLaunchMRTitle"), TEXT("Mixed reality"))
			: bTouch ? L(TEXT("TourLaunchARTitle"), TEXT("Augmented reality")) : L(TEXT("TourLaunchVRTitle"), TEXT("Open it in VR")),
		bVR ? L(TEXT("TourLaunchMRBody"), TEXT("See the model in your real room, through the headset's cameras."))
			: bTouch ? L(TEXT("TourLaunchARBody"), TEXT("Place the model in your room through the camera."))
					 : L(TEXT("TourLaunchVRBody"), TEXT("Open the model in a VR headset connected to this computer.")));
	Add(A::ItemCollab, L(TEXT("TourItemCollabTitle"), TEXT("Collaborate")),
		L(TEXT("TourItemCollabBody"), TEXT("Start a collaboration session: invite others and walk through the model together.")));
	return S.Steps;
}

// One list of 12 steps serves the host and the guests, so the texts name the host where an action
// is reserved for that role. No step has an entry action, because the tour depends on the lobby
// being open and not on a selected model.
TArray<FVornicTourStep> UVornicNewPortalTourController::BuildCollabSteps() const
{
	using namespace VornicNewPortalTourSteps;
	namespace A = VornicTourAnchor;
	FVornicTourSteps S;
	S.Add(NAME_None, TEXT("users-round"), L(TEXT("TourCollabTitle"), TEXT("The collaboration lobby")),
		L(TEXT("TourCollabBody"), TEXT("Gather here before the session. When it starts, everyone enters the same model together.")));
	S.Add(A::CollabModel, NAME_None, L(TEXT("TourCollabModelTitle"), TEXT("The model")),
		L(TEXT("TourCollabModelBody"), TEXT("The model you will meet in. The host can change it.")));
	S.Add(A::CollabPeople, NAME_None, L(TEXT("TourCollabPeopleTitle"), TEXT("Participants")),
		L(TEXT("TourCollabPeopleBody"), TEXT("Who is in the session. The host can remove people.")));
	S.Add(A::CollabInvite, NAME_None, L(TEXT("TourCollabInviteTitle"), TEXT("Invite people")),
		L(TEXT("TourCollabInviteBody"), TEXT("Invite contacts or groups - they get a notification to join.")));
	S.Add(A::CollabCopyLink, NAME_None, L(TEXT("TourCollabLinkTitle"), TEXT("Invitation link")),
		L(TEXT("TourCollabLinkBody"), TEXT("Copy the session link and send it any way you like. People without an account can join as guests.")));
	S.Add(A::CollabTabs, NAME_None, L(TEXT("TourCollabTabsTitle"), TEXT("People and chat")),
		L(TEXT("TourCollabTabsBody"), TEXT("Switch between the participants and the lobby chat.")));
	S.Add(A::CollabChat, NAME_None, L(TEXT("TourCollabChatTitle"), TEXT("Chat")),
		L(TEXT("TourCollabChatBody"), TEXT("Talk to everyone in the lobby before you start.")));
	S.Add(A::CollabAudio, NAME_None, L(TEXT("TourCollabAudioTitle"), TEXT("Voice")),
		L(TEXT("TourCollabAudioBody"), TEXT("Mute or unmute your microphone. Next to it: the room's sound and your audio devices.")));
	// The ways to join differ by shell: inside a headset the choice is VR or mixed reality,
	// elsewhere it is the screen or a connected headset.
	S.Add(A::CollabMode, NAME_None, L(TEXT("TourCollabModeTitle"), TEXT("How you join")),
		FVornicNewPortalStyle::IsVRShell()
			? L(TEXT("TourCollabModeBodyVR"), TEXT("Join in VR, or in mixed reality to see your real room around the model."))
			: L(TEXT("TourCollabModeBody"), TEXT("Join on this screen or in a VR headset connected to this computer.")));
	S.Add(A::CollabStart, NAME_None, L(TEXT("TourCollabStartTitle"), TEXT("Start the session")),
		L(TEXT("TourCollabStartBody"), TEXT("When everyone is ready, the host starts the session and everyone enters the model.")));
	S.Add(A::CollabMinimize, NAME_None, L(TEXT("TourCollabMinTitle"), TEXT("Minimize")),
		L(TEXT("TourCollabMinBody"), TEXT("Fold the lobby into the corner to keep browsing - your microphone and Leave stay at hand.")));
	S.Add(A::CollabHelp, NAME_None, L(TEXT("TourCollabHelpTitle"), TEXT("This tour again")),
		L(TEXT("TourCollabHelpBody"), TEXT("Replay this lobby tour any time from here.")));
	return S.Steps;
}
