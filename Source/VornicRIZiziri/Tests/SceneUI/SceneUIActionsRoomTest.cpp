// The shell's collaboration controls with a host and a guest in one room on the in-process relay:
// the bar shows on both, the guest's room toggles are dimmed and do nothing, the host taking the
// guests' interaction away dims the guest's tool rail, and Home leaves or ends the room.
#include "../RoomClock/RoomMachines.h"

#include "Characters/VornicController.h"
#include "Components/SizeBox.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "GUI/SceneUI/Controllers/VornicSceneUIActionsController.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchController.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchPanel.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUICollabBar.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	// One machine's desktop shell bound to its own controller.
	struct FSceneUIShell
	{
		// The order matters: the HUD must exist before the shell controller takes it as its outer,
		// and the root's layout must be built before its tool rail and action stack are
		// dereferenced. Init comes last, so the controller is handed a tree whose buttons and
		// toggles can already be looked up.
		explicit FSceneUIShell(FViewerMachine& Machine)
		{
			Machine.Local->ClientSetHUD(AVornicHUD::StaticClass());
			AVornicHUD* Hud = Machine.Local->GetHUD<AVornicHUD>();
			Hud->PlayerOwner = Machine.Local;
			Root = CreateWidget<UVornicSceneUIRoot>(Machine.Local);
			Root->EnsureLayoutBuilt();
			Root->ToolRail->EnsureLayoutBuilt();
			Root->ActionStack->EnsureLayoutBuilt();
			Shell = NewObject<UVornicSceneUIController>(Hud);
			Shell->Init(Hud, Root);
		}

		// The rail's first tool works (the rail dims all its tools together).
		bool RailWorks() const
		{
			// One button stands for the whole rail. It must be both enabled and at full opacity,
			// so a rail that is only faded or only disabled counts as not working, as does a
			// missing button.
			const UVornicNewPortalIconButton* Catalog = Root->ToolRail->GetButton(EVornicSceneUITool::Catalog);
			return Catalog && Catalog->GetIsEnabled() && Catalog->GetRenderOpacity() == 1.f;
		}
		UVornicSceneUICollabBar* Bar() const { return Root->GetCollabBar(); }
		// Null both without an action stack and for a key the stack has no button for, since
		// FindRef gives a null pointer on a miss; callers assert on the result before using it.
		UWidget* Action(const TCHAR* Key) const { return Root->ActionStack ? Root->ActionStack->ActionButtons.FindRef(Key) : nullptr; }

		UVornicSceneUIRoot* Root = nullptr;
		UVornicSceneUIController* Shell = nullptr;
	};

	class SceneUIActionsRoom : public ::testing::Test
	{
	protected:
		// Each round ticks the host, then the guest, then lets the relay deliver. An answer that a
		// machine gives in its frame to a delivered message therefore comes a round later at the
		// earliest, which is why the tests run several rounds before they look.
		void Frames(int32 Count)
		{
			for (int32 I = 0; I < Count; ++I)
			{
				Host.Frame();
				Guest.Frame();
				Relay.Deliver();
			}
		}

		// Members are built in the order they are declared: the machines need this world's game
		// instance, and the links need the relay and both machines. Destruction runs backwards, so
		// the links go first. Keep the order when adding a member.
		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host{Engine.GetGameInstance(), 1, true};
		FViewerMachine Guest{Engine.GetGameInstance(), 2, false};
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links{JoinByHand(Relay, {&Host, &Guest})};
	};
}

TEST_F(SceneUIActionsRoom, TheHostTakingInteractionDimsTheGuestsRailAndTheGuestsRoomTogglesDoNothing)
{
	FSceneUIShell HostShell(Host);
	FSceneUIShell GuestShell(Guest);
	// Both shells exist before the first round, so they are refreshed by hand below, once the
	// session is up, before their bars are read.
	Frames(6);
	ASSERT_NE(UVornicCollabSceneSession::GetActive(Guest.Machine.GameState), nullptr);
	for (FSceneUIShell* Shell : {&HostShell, &GuestShell})
	{
		Shell->Shell->RefreshAll();
		ASSERT_NE(Shell->Bar(), nullptr);
		EXPECT_EQ(Shell->Bar()->GetVisibility(), ESlateVisibility::SelfHitTestInvisible) << "the bar shows in a session";
		ASSERT_NE(Shell->Action(TEXT("ShareBack")), nullptr);
		EXPECT_FALSE(Shell->Action(TEXT("ShareBack"))->GetIsEnabled()) << "no share back in a session";
	}
	// Only the host sets the room's permissions.
	EXPECT_TRUE(HostShell.Bar()->FindToggle(TEXT("Interaction"))->Cell->GetIsEnabled());
	for (const TCHAR* Id : {TEXT("Interaction"), TEXT("AllMics")})
	{
		EXPECT_FALSE(GuestShell.Bar()->FindToggle(Id)->Cell->GetIsEnabled()) << TCHAR_TO_UTF8(Id);
		EXPECT_FLOAT_EQ(GuestShell.Bar()->FindToggle(Id)->Cell->GetRenderOpacity(), 0.4f);
	}
	// The starting state: without it the later checks for a dimmed rail could pass for a guest
	// that never had interaction.
	ASSERT_TRUE(Guest.Local->GetEnableInteract());
	EXPECT_TRUE(GuestShell.RailWorks());

	// A guest's permission change reaches nobody: nothing is sent, its own state is put back.
	const int32 PermsBefore = Relay.Of(TEXT("perm")).Num();
	// Calls the controller directly, because the bar drops clicks on a dimmed toggle and the
	// refusal behind it would never be reached.
	GuestShell.Shell->ActionsController->HandleCollabToggled(TEXT("Interaction"), false);
	Frames(6);
	// Compared with an earlier count, not with zero, so permission messages sent before this point
	// do not matter.
	EXPECT_EQ(Relay.Of(TEXT("perm")).Num(), PermsBefore);
	EXPECT_TRUE(Host.Session->bPermInteract);
	EXPECT_TRUE(Guest.Local->GetEnableInteract());
	EXPECT_TRUE(GuestShell.Bar()->FindToggle(TEXT("Interaction"))->bOn);

	// The host's click: the room hears it, the guest's rail dims and its toggle shows off.
	HostShell.Bar()->HandleToggleClicked(TEXT("Interaction"));
	Frames(6);
	// One click makes exactly one message; the host's own state and the guest's are then checked
	// separately, as each machine keeps its own.
	EXPECT_EQ(Relay.Of(TEXT("perm")).Num(), PermsBefore + 1);
	EXPECT_FALSE(Host.Session->bPermInteract);
	EXPECT_FALSE(HostShell.Bar()->FindToggle(TEXT("Interaction"))->bOn);
	EXPECT_FALSE(Guest.Local->GetEnableInteract());
	EXPECT_FALSE(GuestShell.Bar()->FindToggle(TEXT("Interaction"))->bOn);
	EXPECT_FALSE(GuestShell.RailWorks());
	// The host's own rail is untouched.
	EXPECT_TRUE(HostShell.RailWorks());

	// Given back, the guest's rail works again.
	HostShell.Bar()->HandleToggleClicked(TEXT("Interaction"));
	Frames(6);
	EXPECT_TRUE(Guest.Local->GetEnableInteract());
	EXPECT_TRUE(GuestShell.RailWorks());
}

TEST_F(SceneUIActionsRoom, APeersGlowOnASelectedNodeLightsTheSearchPanelsGlowAction)
{
	FSceneUIShell GuestShell(Guest);
	UVornicSceneUISearchController* Search = Cast<UVornicSceneUISearchController>(GuestShell.Shell->SearchController);
	UVornicSceneUISearchPanel* Panel = Cast<UVornicSceneUISearchPanel>(GuestShell.Root->SearchPanel);
	ASSERT_NE(Search, nullptr);
	ASSERT_NE(Panel, nullptr);
	ASSERT_TRUE(Panel->EnsureLayoutBuilt());
	// The shell's constructor does not register it on the HUD, so this test does, for code that
	// looks the shell up from there.
	Guest.Local->GetHUD<AVornicHUD>()->SceneUIController = GuestShell.Shell;
	// Each machine has its own object for node 4: the host glows its copy, while the guest's
	// search lists the guest's copy under "lamp".
	AVornicTransformNode* Lamp = Host.Node(4);
	Search->NodeById.Add(TEXT("lamp"), Guest.Node(4));
	// The node is selected before the glow arrives, so the action has to light up from the peer's
	// message and not from making the selection.
	Search->HandleSearchSelection({TEXT("lamp")});
	ASSERT_FALSE(Panel->ActionButtons[TEXT("Glow")]->IsActive());

	Host.Session->NotifyGlow(Lamp, true);
	// A delivery alone is enough here; neither machine runs a frame in between.
	Relay.Deliver();
	EXPECT_TRUE(Panel->ActionButtons[TEXT("Glow")]->IsActive());
}

TEST_F(SceneUIActionsRoom, HomeAsksTheGuestToLeaveAloneAndTheHostToEndTheRoomForEverybody)
{
	FSceneUIShell HostShell(Host);
	FSceneUIShell GuestShell(Guest);
	Frames(6);
	UVornicUIManager* UI = GuestShell.Shell->GetUIManager();
	ASSERT_NE(UI, nullptr);
	// Looks the newest box up afresh on each call, null when none is open. Both machines share one
	// game instance, and the guest's UI manager is also used below to find the host's question.
	const auto AskedLast = [UI]() -> UVornicNewPortalDesktopConfirmModal* {
		const TArray<FGuid> Boxes = UI->GetMessageBoxGuids();
		return Boxes.IsEmpty() ? nullptr : UI->GetMessageModal(Boxes.Last());
	};

	GuestShell.Shell->ActionsController->HandleHomeClicked();
	UVornicNewPortalDesktopConfirmModal* Question = AskedLast();
	ASSERT_NE(Question, nullptr);
	EXPECT_EQ(Question->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("ExitSession")));
	EXPECT_EQ(Question->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("ClientLeaveModelConfirm")));
	const int32 EndsBefore = Relay.Of(TEXT("end")).Num();
	Question->GetConfirmButton()->OnClicked.Broadcast();
	Frames(6);
	EXPECT_TRUE(Guest.Session->IsLeft());
	EXPECT_FALSE(Host.Session->IsLeft()) << "the room goes on without the guest";
	EXPECT_EQ(Relay.Of(TEXT("end")).Num(), EndsBefore);

	// The guest has already left, yet the host is still asked the host's question, and its
	// confirmation still ends the room.
	HostShell.Shell->ActionsController->HandleHomeClicked();
	Question = AskedLast();
	ASSERT_NE(Question, nullptr);
	EXPECT_EQ(Question->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("LeaveModel")));
	EXPECT_EQ(Question->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("HostLeaveModelConfirm")));
	Question->GetConfirmButton()->OnClicked.Broadcast();
	Frames(6);
	EXPECT_TRUE(Host.Session->IsLeft());
	EXPECT_EQ(Relay.Of(TEXT("end")).Num(), EndsBefore + 1) << "the room is ended for everybody";
}

TEST_F(SceneUIActionsRoom, AGuestWhoseRoomWentWhileAskedStillLeavesForHome)
{
	FSceneUIShell GuestShell(Guest);
	Frames(6);
	UVornicUIManager* UI = GuestShell.Shell->GetUIManager();
	ASSERT_NE(UI, nullptr);
	// The question is raised while the session is live and answered after it has gone, so the
	// confirmation cannot rely on the state it was asked in.
	GuestShell.Shell->ActionsController->HandleHomeClicked();
	ASSERT_FALSE(UI->GetMessageBoxGuids().IsEmpty());
	UVornicNewPortalDesktopConfirmModal* Question = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
	ASSERT_NE(Question, nullptr);
	// The room goes before the guest answers.
	Guest.Session->LeaveSession();
	ASSERT_TRUE(Guest.Session->IsLeft());
	// Goes through the game instance to its current world, whose context is the one checked for
	// the travel.
	UWorld* Game = Guest.Local->GetWorld()->GetGameInstance()->GetWorld();
	FWorldContext* Context = GEngine->GetWorldContextFromWorld(Game);
	ASSERT_NE(Context, nullptr);
	// Emptied first, so that a URL found after the click can only have come from the confirmation.
	Context->TravelURL.Empty();
	Question->GetConfirmButton()->OnClicked.Broadcast();
	EXPECT_FALSE(Context->TravelURL.IsEmpty()) << "the guest leaves the scene as from a plain Home";
	// This test stays in its world.
	Context->TravelURL.Empty();
}
