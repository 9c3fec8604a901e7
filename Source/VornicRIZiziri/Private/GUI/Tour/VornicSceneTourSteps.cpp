// The step catalogues of the scene, panel and mode tours.
#include "Engine/World.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/Tour/VornicSceneTourSubsystem.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicFeatureManager.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"

namespace VornicSceneTourStepsParts
{
	// Both arguments go to VornicNewPortalLoc. The English text is only the default: an entry for
	// the key in the text table wins over it, so rewording a literal here does not change a text
	// that the table already holds.
	FString L(const TCHAR* Key, const TCHAR* English) { return VornicNewPortalLoc(Key, English); }

	using EShell = UVornicSceneTourSubsystem::EShell;

	// One text in its three input variants: touch screen, headset, mouse (every other shell).
	struct FByInput
	{
		// The struct stores bare pointers and copies no text, so it has to be filled from string
		// literals or from text that outlives the call to For. It is brace-initialised by position
		// in touch, VR, mouse order, with each key before its English text. Changing the order of
		// these fields would silently swap the texts at the places that build one.
		const TCHAR* TouchKey;
		const TCHAR* TouchEnglish;
		const TCHAR* VRKey;
		const TCHAR* VREnglish;
		const TCHAR* MouseKey;
		const TCHAR* MouseEnglish;

		// Only the chosen variant is looked up. Mobile and VR are tested by name and everything
		// else falls to the mouse text, so Desktop and AR give the same result.
		FString For(EShell Shell) const
		{
			return Shell == EShell::Mobile ? L(TouchKey, TouchEnglish) : Shell == EShell::VR ? L(VRKey, VREnglish) : L(MouseKey, MouseEnglish);
		}
	};

	// Makes the action that an AR card runs when it is entered. Each AR card carries one, so
	// controls that the user hid while trying an earlier card come back before the next card
	// points at them.
	TFunction<void()> ShowARControls(UVornicSceneUIRootBase* ARRoot)
	{
		// The closure is stored in the step and runs long after the list was built. A weak pointer
		// lets it do nothing if the root was destroyed in the meantime, and a null root gives the
		// same harmless action.
		TWeakObjectPtr<UVornicSceneUIRootBase> Weak(ARRoot);
		return [Weak]()
		{
			if (UVornicSceneUIRootBase* Root = Weak.Get())
			{
				Root->SetUIVisible(true, true);
			}
		};
	}

	// Makes an action that puts the menu into a fixed state. bShow is captured by value, so each
	// mobile card states the menu state its own text needs and does not depend on what the
	// previous card or the user left behind.
	TFunction<void()> ShowHudMenu(AVornicHUD* Hud, bool bShow)
	{
		TWeakObjectPtr<AVornicHUD> Weak(Hud);
		return [Weak, bShow]()
		{
			if (AVornicHUD* Alive = Weak.Get())
			{
				Alive->ShowMenu(bShow);
			}
		};
	}

	// Makes an action that brings one tab of the environment panel forward, so that the page a
	// card describes is the page on show. The tabs used here are 0 for sun and sky, 1 for HDR, 2
	// for fog and 3 for advanced.
	TFunction<void()> SelectEnvTab(UVornicSceneUIRootBase* Root, int32 Tab)
	{
		TWeakObjectPtr<UVornicSceneUIRootBase> Weak(Root);
		return [Weak, Tab]()
		{
			// The panel is read from the root when the card is entered, not when the step is
			// built. A panel made after the list was built is therefore still found, and a root
			// without one is skipped.
			UVornicSceneUIRootBase* Alive = Weak.Get();
			if (UVornicSceneUIEnvironmentPanel* Panel = Alive ? Alive->EnvironmentPanel : nullptr)
			{
				Panel->SelectTab(Tab);
			}
		};
	}

	// False only when the world's feature manager turns the hub menu's navigation entry off.
	bool IsNavEntryEnabled(const AVornicHUD* Hud)
	{
		// Each link of this chain passes null on to the next, so a missing HUD, world, game state
		// or manager ends as a null Features. The return line reads that as enabled, which means
		// the navigation cards are shown unless a manager says otherwise.
		const UWorld* World = Hud ? Hud->GetWorld() : nullptr;
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		const UVornicFeatureManager* Features = GameState ? GameState->VornicFeatureManagerInstance : nullptr;
		return !Features || Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Nav);
	}

	// Does the same lookup as L, but marks the text as a key cap. It is used for keys with a word
	// for a name, such as Shift or Trigger, while single letters such as W or G are passed as
	// plain text and are not looked up.
	FString Cap(const TCHAR* Key, const TCHAR* English) { return L(Key, English); }
}

// No VR card has an anchor or an entry action. The VR overlay is centred and its tour is started
// with a null root, so there are no shell parts to point at and each card shows an icon instead.
TArray<FVornicTourStep> UVornicSceneTourSubsystem::BuildVRSteps()
{
	using namespace VornicSceneTourStepsParts;
	FVornicSceneTourSteps S;
	S.Add(NAME_None, TEXT("rectangle-goggles"), L(TEXT("TourVRWelcomeTitle"), TEXT("Welcome to VR")),
		L(TEXT("TourVRWelcomeBody"), TEXT("Here is how to get around. Point at the buttons below with either controller and pull the trigger.")));
	// Add returns a reference to the step it has just appended, which is why Controls can be
	// assigned in the same statement. Don't keep that reference across another Add, because the
	// array may move its elements when it grows. The body is empty here because the control rows
	// carry all the text.
	S.Add(NAME_None, TEXT("hand"), L(TEXT("TourVRUseTitle"), TEXT("Point, use and grab")), FString()).Controls = {
		FVornicSceneTourSteps::Control({Cap(TEXT("KeyVRTrigger"), TEXT("Trigger"))},
			L(TEXT("TourVRTrigger"), TEXT("Press buttons, use objects: doors, switches, animations"))),
		FVornicSceneTourSteps::Control({Cap(TEXT("KeyVRGrip"), TEXT("Grip"))}, L(TEXT("TourVRGrip"), TEXT("Grab and hold objects"))),
	};
	S.Add(NAME_None, TEXT("footprints"), L(TEXT("TourVRMoveTitle"), TEXT("Move")), FString()).Controls = {
		FVornicSceneTourSteps::Control({Cap(TEXT("KeyVRStickUp"), TEXT("Right stick forward"))},
			L(TEXT("TourVRTeleport"), TEXT("Aim, then let go to teleport - tilt it to choose where you will face"))),
		FVornicSceneTourSteps::Control({Cap(TEXT("KeyVRStickSide"), TEXT("Right stick left/right"))}, L(TEXT("TourVRTurn"), TEXT("Turn"))),
		FVornicSceneTourSteps::Control({Cap(TEXT("KeyVRLeftStick"), TEXT("Left stick"))}, L(TEXT("TourVRWalk"), TEXT("Walk, when Walking is on in the menu"))),
	};
	// The three caps share one row because each of the buttons does the same thing. A row pairs
	// any number of keys with a single label.
	S.Add(NAME_None, TEXT("menu"), L(TEXT("TourVRMenuTitle"), TEXT("The menu")),
		L(TEXT("TourVRMenuBody"),
			TEXT("Tools, interaction modes, Home and the scene's actions live in the menu. Drag it by an empty spot to move it. Each tool panel has a ? button that explains it.")))
		.Controls = {FVornicSceneTourSteps::Control({TEXT("A"), TEXT("B"), TEXT("X")}, L(TEXT("TourVRMenuButtons"), TEXT("Open or close the menu")))};
	S.Add(NAME_None, TEXT("check"), L(TEXT("TourSceneDoneTitle"), TEXT("Enjoy the model")),
		L(TEXT("TourVRDoneBody"), TEXT("Replay this guide from Settings, About on the home screen.")));
	// S.Steps is a member of a local and not a local itself, so a plain return would copy the
	// whole array with its strings and closures. MoveTemp hands the storage over instead. The
	// other builders end the same way for the same reason.
	return MoveTemp(S.Steps);
}

// Builds 14 cards: a welcome, one for each of the 12 table rows, and a closing card. ARRoot is
// used only to make the entry actions and no other state is read from it, so the list is the same
// for every AR scene.
TArray<FVornicTourStep> UVornicSceneTourSubsystem::BuildARSteps(UVornicSceneUIRootBase* ARRoot)
{
	using namespace VornicSceneTourStepsParts;
	namespace A = VornicTourAnchor;
	FVornicSceneTourSteps S;
	S.Add(NAME_None, TEXT("scan-box"), L(TEXT("TourARWelcomeTitle"), TEXT("Your model is in your room")),
		L(TEXT("TourARWelcomeBody"), TEXT("A quick look at the AR controls. Try them while you read - this guide stays open.")), ShowARControls(ARRoot));
	// One row of the card table below. Anchor is the address of a named constant and is followed
	// only while the steps are being built. The step then holds its own copy of the name.
	struct FARCard
	{
		const FName* Anchor;
		const TCHAR* TitleKey;
		const TCHAR* Title;
		const TCHAR* BodyKey;
		const TCHAR* Body;
	};
	// The order of the rows is the order of the cards. The row for ARHideUI has to stay last,
	// because the gesture list below is attached to whichever step is last once the loop ends.
	const FARCard Cards[] = {
		{&A::ARMove, TEXT("Move"), TEXT("Move"), TEXT("TourARMoveBody"), TEXT("With Move picked, drag the model with one finger to slide it across the floor.")},
		{&A::ARRotate, TEXT("Rotate"), TEXT("Rotate"), TEXT("TourARRotateBody"), TEXT("With Rotate picked, drag the ring around the model to turn it.")},
		{&A::ARScale, TEXT("Scale"), TEXT("Scale"), TEXT("TourARScaleBody"), TEXT("With Scale picked, pinch with two fingers to make the model bigger or smaller.")},
		{&A::ARFlip, TEXT("Flip"), TEXT("Flip"), TEXT("TourARFlipBody"),
			TEXT("Tips the model a quarter turn onto its side with each tap - for a model that loads lying down.")},
		{&A::ARResetTransform, TEXT("ResetTransform"), TEXT("Reset Transform"), TEXT("TourARResetTransformBody"),
			TEXT("Puts the model's position, rotation and scale back to how they started.")},
		{&A::ARDimensions, TEXT("TourARSizeTitle"), TEXT("Size and scale"), TEXT("TourARSizeBody"),
			TEXT("The model's scale, and its real width, height and depth as it stands now.")},
		{&A::ARResetPlacement, TEXT("ResetPlacement"), TEXT("Reset Placement"), TEXT("TourARResetPlacementBody"),
			TEXT("Takes the model away so you can scan again and tap a new spot to place it.")},
		{&A::ARRealScale, TEXT("RealScale"), TEXT("Real Scale (1:1)"), TEXT("TourARRealScaleBody"), TEXT("Back to the model's true size, 1 to 1 in your room.")},
		{&A::ARSwitchView, TEXT("TourARSwitchTitle"), TEXT("AR or 3D"), TEXT("TourARSwitchBody"),
			TEXT("Switch between your camera view and a 3D view of the model on its own, and back.")},
		{&A::ARCapture, TEXT("Capture"), TEXT("Capture"), TEXT("TourARCaptureBody"), TEXT("Take a picture of the model in your room.")},
		{&A::ARHome, TEXT("Home"), TEXT("Home"), TEXT("TourARHomeBody"), TEXT("Leave the model and go back to your library.")},
		{&A::ARHideUI, TEXT("TourARHideTitle"), TEXT("A clear view"), TEXT("TourARHideBody"),
			TEXT("Hide the controls to see more of your room. While they are hidden every gesture works at once, and the Menu button brings them back.")},
	};
	for (const FARCard& Card : Cards)
	{
		// The icon stays NAME_None because these cards point at a control on screen. The cards
		// without an anchor are the ones that name an icon.
		S.Add(*Card.Anchor, NAME_None, L(Card.TitleKey, Card.Title), L(Card.BodyKey, Card.Body), ShowARControls(ARRoot));
	}
	// At this point the list holds the welcome and 12 control cards, so Last() is index 12, the
	// card about hiding the controls. Its text says that every gesture works at once while they
	// are hidden, and these rows list those gestures. This has to run before the closing card is
	// added, or the rows would land on that card.
	S.Steps.Last().Controls = {
		FVornicSceneTourSteps::Control({Cap(TEXT("KeyOneFingerDrag"), TEXT("One-finger drag"))}, L(TEXT("TourARGestureMove"), TEXT("Move the model"))),
		FVornicSceneTourSteps::Control({Cap(TEXT("KeyRingDrag"), TEXT("Drag the ring"))}, L(TEXT("TourARGestureRotate"), TEXT("Turn it"))),
		FVornicSceneTourSteps::Control({Cap(TEXT("KeyPinch"), TEXT("Pinch"))}, L(TEXT("TourARGestureScale"), TEXT("Make it bigger or smaller"))),
	};
	// The AR tour's English default of this key differs from the other tours' (the table wins over both).
	S.Add(NAME_None, TEXT("check"), L(TEXT("TourSceneDoneTitle"), TEXT("Enjoy the model")),
		L(TEXT("TourSceneDoneBody"), TEXT("Replay this guide from Settings > About on the home screen.")), ShowARControls(ARRoot));
	return MoveTemp(S.Steps);
}

// Gives 10 cards with bMenuSteps and 4 without: three on moving and looking, six on the menu when
// asked for, and the closing one. No card has an entry action, because StartSceneTour opens the
// menu once before the tour begins and it is meant to stay open throughout.
TArray<FVornicTourStep> UVornicSceneTourSubsystem::BuildDesktopSteps(bool bMenuSteps)
{
	using namespace VornicSceneTourStepsParts;
	namespace A = VornicTourAnchor;
	using C = FVornicSceneTourSteps;
	FVornicSceneTourSteps S;
	S.Add(NAME_None, TEXT("rotate-3d"), L(TEXT("TourSceneWelcomeTitle"), TEXT("You're inside the model")),
		L(TEXT("TourSceneWelcomeBody"), TEXT("A quick look at the controls. Try them while you read - this guide stays open.")));
	// The key caps name the keys the keyboard-and-mouse mapping ("/Game/Input/MC_Input") binds: it
	// opens the menu with Tab or the middle button, switches walk and jog with C, shows the hand with
	// G and binds no turning keys, so no Q and E row is shown: a guide must not send the user to keys
	// that do nothing.
	S.Add(NAME_None, TEXT("footprints"), L(TEXT("TourSceneMoveTitle"), TEXT("Move")), FString()).Controls = {
		C::Control({TEXT("W"), TEXT("A"), TEXT("S"), TEXT("D")}, L(TEXT("TourSceneMoveKeys"), TEXT("Walk forward, left, back and right (or the arrow keys)"))),
		C::Control({Cap(TEXT("KeyShift"), TEXT("Shift"))}, L(TEXT("TourSceneRunKey"), TEXT("Hold to run"))),
		C::Control({TEXT("C")}, L(TEXT("TourSceneWalkJogKey"), TEXT("Switch between walking and jogging"))),
		C::Control({Cap(TEXT("KeySpace"), TEXT("Space"))}, L(TEXT("TourSceneJumpKey"), TEXT("Jump"))),
	};
	// This card has body text as well as rows, since the mouse only turns the view while the menu
	// is closed and the rows alone would not say so.
	S.Add(NAME_None, TEXT("hand"), L(TEXT("TourSceneLookTitle"), TEXT("Look and use")),
		L(TEXT("TourSceneLookBody"), TEXT("With the menu closed, the mouse looks around.")))
		.Controls = {
		C::Control({Cap(TEXT("KeyMouse"), TEXT("Mouse"))}, L(TEXT("TourSceneLookMouse"), TEXT("Look around"))),
		C::Control({Cap(TEXT("KeyLeftClick"), TEXT("Left click"))}, L(TEXT("TourSceneUseClick"), TEXT("Use objects: open doors, press buttons, play animations"))),
		C::Control({TEXT("G")}, L(TEXT("TourSceneHandKey"), TEXT("Show the hand, then right-click to grab and the wheel to push or pull"))),
		C::Control({TEXT("P")}, L(TEXT("TourSceneCursorKey"), TEXT("Show or hide the mouse pointer"))),
	};
	// StartSceneTour passes whether the HUD's GUI is enabled. Without it the menu is never shown
	// for the tour, so the cards that point into the menu are left out as a block.
	if (bMenuSteps)
	{
		// The words "It is open now" depend on the caller having shown the menu before the tour
		// starts. Keep the two together: a caller that passes true has to open the menu or the
		// shell that contains it first.
		S.Add(NAME_None, TEXT("menu"), L(TEXT("TourSceneMenuTitle"), TEXT("The menu")),
			L(TEXT("TourSceneMenuBody"), TEXT("It is open now so you can see what is in it.")))
			.Controls = {
			C::Control({Cap(TEXT("KeyTab"), TEXT("Tab")), Cap(TEXT("KeyMiddleClick"), TEXT("Middle click"))}, L(TEXT("TourSceneMenuKey"), TEXT("Open or close the menu"))),
			C::Control({Cap(TEXT("KeyEsc"), TEXT("Esc"))}, L(TEXT("TourSceneMenuEsc"), TEXT("Close the menu"))),
		};
		// From here to the end of the block each card is anchored to a part of the menu. These
		// steps leave bRequireAnchor at its default, unlike their touch counterparts, because on
		// desktop the menu is already up when the tour starts.
		S.Add(A::SceneTools, NAME_None, L(TEXT("TourSceneToolsTitle"), TEXT("Tools")),
			L(TEXT("TourSceneToolsBody"),
				TEXT("Browse the catalog, set the environment and lighting, edit materials, leave notes and search the model's objects. Each panel has a ? button that explains it.")));
		S.Add(A::SceneModes, NAME_None, L(TEXT("TourSceneModesTitle"), TEXT("Interaction modes")),
			L(TEXT("TourSceneModesBody"),
				TEXT("Select, scene building, list, large navigation, measurement and drawing. The number keys 1 to 6 switch between them.")));
		S.Add(A::SceneNavModes, NAME_None, L(TEXT("TourSceneNavTitle2"), TEXT("Walk, fly or mechanical")),
			L(TEXT("TourSceneNavBody2"), TEXT("Walk on the floor, fly freely through the model, or switch to mechanical navigation.")));
		// The body has a key of its own because it mentions holding Shift. The touch tour uses
		// TourSceneSpeedBody, which leaves that sentence out, so the two texts must not be merged
		// under one key.
		S.Add(A::SceneSpeed, NAME_None, L(TEXT("TourSceneSpeedTitle"), TEXT("Speed")),
			L(TEXT("TourSceneSpeedBodyDesktop"), TEXT("Slide between walk, jog and run to set how fast you move. Holding Shift adds a burst on top.")));
		S.Add(A::SceneActions, NAME_None, L(TEXT("TourSceneActionsTitle"), TEXT("Home and more")),
			L(TEXT("TourSceneActionsBody"), TEXT("Go back home to your library, reload the model, share your changes back, save, or switch to VR.")));
	}
	// Tab is mentioned only when the menu cards were shown. In the short tour the menu was never
	// introduced, so the plain closing text is used.
	S.Add(NAME_None, TEXT("check"), L(TEXT("TourSceneDoneTitle"), TEXT("Enjoy the model")),
		bMenuSteps ? L(TEXT("TourSceneDoneBodyDesktop"), TEXT("Press Tab any time for the menu. Replay this guide from Settings, About on the home screen."))
				   : L(TEXT("TourSceneDoneBody"), TEXT("Replay this guide from Settings, About on the home screen.")));
	return MoveTemp(S.Steps);
}

// Each card sets the menu itself through ShowHudMenu, closed for the sticks and gestures and open
// for the menu's contents. With the menu and navigation cards there are 12 steps, without the two
// navigation cards 10, and without any menu cards 6.
TArray<FVornicTourStep> UVornicSceneTourSubsystem::BuildMobileSteps(AVornicHUD* Hud, bool bMenuSteps)
{
	using namespace VornicSceneTourStepsParts;
	namespace A = VornicTourAnchor;
	FVornicSceneTourSteps S;
	S.Add(NAME_None, TEXT("rotate-3d"), L(TEXT("TourSceneWelcomeTitle"), TEXT("You're inside the model")),
		L(TEXT("TourSceneWelcomeBodyTouch"), TEXT("A quick look at the controls. Try them while you read - this guide stays open.")), ShowHudMenu(Hud, false));
	// The trailing assignment applies to the step that Add returned. Among the anchored cards of
	// this tour only the jump card keeps the default of bRequireAnchor. The others clear it, so a
	// new anchored card needs a deliberate choice.
	S.Add(A::SceneMoveStick, NAME_None, L(TEXT("TourSceneStickMoveTitle"), TEXT("Move")),
		L(TEXT("TourSceneStickMoveBody"), TEXT("Drag the left stick to walk.")), ShowHudMenu(Hud, false))
		.bRequireAnchor = false;
	S.Add(A::SceneLookStick, NAME_None, L(TEXT("TourSceneStickLookTitle"), TEXT("Look around")),
		L(TEXT("TourSceneStickLookBody"), TEXT("Drag the right stick to turn and to look up or down.")), ShowHudMenu(Hud, false))
		.bRequireAnchor = false;
	S.Add(A::SceneJump, NAME_None, L(TEXT("TourSceneJumpTitle"), TEXT("Jump")),
		L(TEXT("TourSceneJumpBody"), TEXT("Hop over steps and small obstacles while walking.")), ShowHudMenu(Hud, false));
	S.Add(NAME_None, TEXT("hand"), L(TEXT("TourSceneTapTitle"), TEXT("Use things")),
		L(TEXT("TourSceneTapBody"), TEXT("Tap objects in the model to use them: open doors, press buttons, play animations.")), ShowHudMenu(Hud, false));
	if (bMenuSteps)
	{
		// Read once while the list is built. Turning the navigation entry on or off during the
		// tour neither adds nor removes cards.
		const bool bNav = IsNavEntryEnabled(Hud);
		// The menu is kept closed here because the card points at the button that opens it. The
		// next card is the first one that opens the menu.
		S.Add(A::SceneMenuButton, NAME_None, L(TEXT("TourSceneMenuButtonTitle"), TEXT("The menu")),
			L(TEXT("TourSceneMenuButtonBody"), TEXT("Tap Menu for tools, modes and more.")), ShowHudMenu(Hud, false))
			.bRequireAnchor = false;
		// The menu is closed when the touch tour starts and opens only through the action of a
		// card like this one. Its parts are therefore not up yet at the start, and each card
		// inside the menu clears bRequireAnchor.
		S.Add(A::SceneTools, NAME_None, L(TEXT("TourSceneToolsTitle"), TEXT("Tools")),
			L(TEXT("TourSceneToolsBody"),
				TEXT("Browse the catalog, set the environment and lighting, edit materials, leave notes and search the model's objects. Each panel has a ? button that explains it.")),
			ShowHudMenu(Hud, true))
			.bRequireAnchor = false;
		// The touch text has its own key because the desktop version goes on to name the number
		// keys 1 to 6, which a touch screen does not have.
		S.Add(A::SceneModes, NAME_None, L(TEXT("TourSceneModesTitleTouch"), TEXT("Interaction modes")),
			L(TEXT("TourSceneModesBodyTouch"), TEXT("Select, scene building, list, large navigation, measurement and drawing.")), ShowHudMenu(Hud, true))
			.bRequireAnchor = false;
		// Walking modes and speed belong to the same hub menu entry, so both cards go when that
		// entry is turned off. Otherwise the tour would describe controls that the menu doesn't
		// offer.
		if (bNav)
		{
			S.Add(A::SceneNavModes, NAME_None, L(TEXT("TourSceneNavTitle2"), TEXT("Walk, fly or mechanical")),
				L(TEXT("TourSceneNavBody2"), TEXT("Walk on the floor, fly freely through the model, or switch to mechanical navigation.")), ShowHudMenu(Hud, true))
				.bRequireAnchor = false;
			S.Add(A::SceneSpeed, NAME_None, L(TEXT("TourSceneSpeedTitle"), TEXT("Speed")),
				L(TEXT("TourSceneSpeedBody"), TEXT("Slide between walk, jog and run to set how fast you move.")), ShowHudMenu(Hud, true))
				.bRequireAnchor = false;
		}
		S.Add(A::SceneActions, NAME_None, L(TEXT("TourSceneActionsTitleTouch"), TEXT("Home and more")),
			L(TEXT("TourSceneActionsBodyTouch"), TEXT("Go back home to your library, reload the model, or share your changes back.")), ShowHudMenu(Hud, true))
			.bRequireAnchor = false;
	}
	// Closes the menu again so that the last card is seen over the model. The state from before
	// the tour is put back afterwards by the finish callback in StartSceneTour.
	S.Add(NAME_None, TEXT("check"), L(TEXT("TourSceneDoneTitle"), TEXT("Enjoy the model")),
		L(TEXT("TourSceneDoneBody"), TEXT("Replay this guide from Settings, About on the home screen.")), ShowHudMenu(Hud, false));
	return MoveTemp(S.Steps);
}

// Adds the cards of one tool panel and then, for every tool, the card about the ? button, so the
// list is never empty. Catalog gives 3 cards, Environment 6, Material 6, Notes 4 in either of its
// views, and Search 5.
TArray<FVornicTourStep> UVornicSceneTourSubsystem::BuildPanelSteps(EVornicSceneUITool Tool, UVornicSceneUIRootBase* Root, EShell Shell)
{
	using namespace VornicSceneTourStepsParts;
	namespace A = VornicTourAnchor;
	FVornicSceneTourSteps S;
	switch (Tool)
	{
	case EVornicSceneUITool::Catalog:
		S.Add(A::CatalogSearch, NAME_None, L(TEXT("TourCatSearchTitle"), TEXT("Search the catalog")), L(TEXT("TourCatSearchBody"), TEXT("Find items by name.")));
		// The FByInput is a temporary that lives only for this statement. For returns an FString
		// of its own, so the step keeps nothing that belongs to the temporary.
		S.Add(A::CatalogGrid, NAME_None, L(TEXT("TourCatGridTitle"), TEXT("Add to the model")),
			FByInput{TEXT("TourCatGridBodyTouch"), TEXT("Tap an item to place it in the model. Folders open their own items; the back row takes you up again."),
				TEXT("TourCatGridBodyVR"),
				TEXT("Point at an item and pull the trigger to place it in the model. Folders open their own items; the back row takes you up again."),
				TEXT("TourCatGridBodyMouse"), TEXT("Click an item to place it in the model. Folders open their own items; the back row takes you up again.")}
				.For(Shell));
		break;
	case EVornicSceneUITool::Environment:
		// The first card introduces the row of tabs and the second the page below it, and both
		// select tab 0. Selecting it here matters when the user had another tab open as the guide
		// began.
		S.Add(A::EnvTabs, NAME_None, L(TEXT("TourEnvTabsTitle"), TEXT("Four tabs")),
			L(TEXT("TourEnvTabsBody"), TEXT("Sun and sky, HDR lighting, fog, and advanced settings. Changes show in the model right away.")), SelectEnvTab(Root, 0));
		S.Add(A::EnvPage, NAME_None, L(TEXT("SunAndSky"), TEXT("Sun And Sky")),
			L(TEXT("TourEnvSunBody"),
				TEXT("Turn the sun on or switch to night, set the light's temperature and tint, and move the sun with its elevation and direction.")),
			SelectEnvTab(Root, 0));
		// The page cards all use the same anchor, EnvPage. What tells them apart is the tab that
		// their action selects on entry, so the index and the text of a card have to be changed
		// together.
		S.Add(A::EnvPage, NAME_None, L(TEXT("HDR"), TEXT("HDR")),
			L(TEXT("TourEnvHDRBody"), TEXT("Light the model with an HDR environment and set its color and brightness.")), SelectEnvTab(Root, 1));
		S.Add(A::EnvPage, NAME_None, L(TEXT("Fog"), TEXT("Fog")),
			L(TEXT("TourEnvFogBody"), TEXT("Add fog and choose its color, how thick it is and where it starts.")), SelectEnvTab(Root, 2));
		S.Add(A::EnvPage, NAME_None, L(TEXT("Advanced"), TEXT("Advanced")),
			L(TEXT("TourEnvAdvancedBody"),
				TEXT("Lights power, exposure, contrast and saturation - and the background: the environment, a color or an image.")),
			SelectEnvTab(Root, 3));
		break;
	case EVornicSceneUITool::Material:
		// This card has an icon and no anchor because what the user has to pick is an object in
		// the model, not a part of the panel.
		S.Add(NAME_None, TEXT("blend"), L(TEXT("TourMatTitle"), TEXT("Material editor")),
			FByInput{TEXT("TourMatBodyTouch"), TEXT("Tap an object in the model to edit its material here."), TEXT("TourMatBodyVR"),
				TEXT("Point at an object in the model and pull the trigger to edit its material here."), TEXT("TourMatBodyMouse"),
				TEXT("Click an object in the model to edit its material here.")}
				.For(Shell));
		// PanelTourId looks for this same anchor and gives no id while it is absent, so the tour
		// doesn't start by itself until the material settings are there. The ? button can still
		// start it earlier.
		S.Add(A::MaterialTypes, NAME_None, L(TEXT("TourMatTypesTitle"), TEXT("Material type")),
			L(TEXT("TourMatTypesBody"), TEXT("Plastic, metal, glass, emitter or water - each comes with its own settings.")));
		S.Add(A::MaterialColor, NAME_None, L(TEXT("TourMatColorTitle"), TEXT("Color")),
			L(TEXT("TourMatColorBody"), TEXT("Pick the material's color. The sliders below fine-tune reflection, roughness and the rest.")));
		S.Add(A::MaterialCaptured, NAME_None, L(TEXT("TourMatCapturedTitle"), TEXT("Captured materials")),
			L(TEXT("TourMatCapturedBody"), TEXT("Keep materials you like to reuse them. Undo takes back the last change.")));
		S.Add(A::MaterialPick, NAME_None, L(TEXT("TourMatPickTitle"), TEXT("Pick, apply, delete")),
			L(TEXT("TourMatPickBody"),
				TEXT("Pick copies the material of an object you choose, Apply paints a captured material onto objects, Delete removes captured ones.")));
		break;
	case EVornicSceneUITool::Notes:
		// The notes panel has two views, and the snapshot button tells them apart: found means a
		// note is being written. PanelTourId makes the same test to choose between
		// Panel.NotesCompose and Panel.Notes. The two tests have to agree, or a tour would be
		// recorded under the id of the other view.
		if (FVornicTourAnchors::Find(A::NotesSnapshot, Root))
		{
			S.Add(A::NotesSnapshot, NAME_None, L(TEXT("TourNoteShotTitle"), TEXT("Snapshot")),
				L(TEXT("TourNoteShotBody"), TEXT("Take a picture of what you see for the note.")));
			S.Add(A::NotesDraw, NAME_None, L(TEXT("TourNoteDrawTitle"), TEXT("Draw")),
				L(TEXT("TourNoteDrawBody"), TEXT("Draw on the model. The drawing belongs to this note and shows whenever it is open.")));
			S.Add(A::NotesRecord, NAME_None, L(TEXT("TourNoteRecordTitle"), TEXT("Voice message")),
				L(TEXT("TourNoteRecordBody"), TEXT("Record audio for the note, and choose the microphone next to it.")));
		}
		else
		{
			// The list view is also the fallback when neither view's anchor is found, which can
			// happen when the ? button is what started the tour.
			S.Add(A::NotesCreate, NAME_None, L(TEXT("TourNoteCreateTitle"), TEXT("Create a note")),
				L(TEXT("TourNoteCreateBody"), TEXT("Leave a note right where you stand: text, a picture, a drawing or a voice message.")));
			S.Add(A::NotesChips, NAME_None, L(TEXT("TourNoteChipsTitle"), TEXT("Filter and group")),
				L(TEXT("TourNoteChipsBody"), TEXT("Show only your notes or everyone's, and choose how they are grouped.")));
			S.Add(NAME_None, TEXT("notepad-text"), L(TEXT("TourNoteOpenTitle"), TEXT("Open a note")),
				FByInput{TEXT("TourNoteOpenBodyTouch"), TEXT("Tap a note in the list to read it and go to where it was left."), TEXT("TourNoteOpenBodyVR"),
					TEXT("Point at a note in the list and pull the trigger to read it and go to where it was left."), TEXT("TourNoteOpenBodyMouse"),
					TEXT("Click a note in the list to read it and go to where it was left.")}
					.For(Shell));
		}
		break;
	case EVornicSceneUITool::Search:
		// The search cards do not depend on the state of the panel: no anchor is looked up first,
		// and PanelTourId gives Panel.Search without any condition.
		S.Add(A::SearchRow, NAME_None, L(TEXT("TourSearchSceneTitle"), TEXT("Search the model")),
			L(TEXT("TourSearchSceneBody"), TEXT("Type a name to find objects in the model.")));
		S.Add(A::SearchTree, NAME_None, L(TEXT("TourSearchTreeTitle"), TEXT("Objects")), L(TEXT("TourSearchTreeBody"), TEXT("Select one or more objects from the list.")));
		S.Add(A::SearchFooter, NAME_None, L(TEXT("TourSearchFooterTitle"), TEXT("Show or clear")),
			L(TEXT("TourSearchFooterBody"), TEXT("Take you to the selected objects, or clear the selection.")));
		S.Add(A::SearchActions, NAME_None, L(TEXT("TourSearchActionsTitle"), TEXT("Act on them")),
			L(TEXT("TourSearchActionsBody"), TEXT("Make the selected objects glow, isolate them, transform or grab them, or hide them.")));
		break;
	// A tool without cards of its own adds nothing here, so its tour is just the ? card below.
	default:
		break;
	}
	S.Add(A::PanelHelp, NAME_None, L(TEXT("TourPanelHelpTitle"), TEXT("This guide again")),
		L(TEXT("TourPanelHelpBody"), TEXT("The ? button shows this panel's guide any time.")));
	return MoveTemp(S.Steps);
}

// Builds one card for the mode, and on a touch screen a second one for the button that changes
// what the finger does. AR has no case of its own and would get a card without control rows, but
// Tick does not start mode tours in AR.
TArray<FVornicTourStep> UVornicSceneTourSubsystem::BuildModeSteps(bool bDrawing, EShell Shell)
{
	using namespace VornicSceneTourStepsParts;
	using C = FVornicSceneTourSteps;
	FVornicSceneTourSteps S;
	// Only the chosen branch runs, so exactly one step is added. First refers to an element inside
	// S.Steps and is valid only until the next Add, so its control rows have to be filled in
	// before the touch card is appended further down.
	FVornicTourStep& First = bDrawing ? S.Add(NAME_None, TEXT("brush"), L(TEXT("TourDrawTitle"), TEXT("Drawing")),
											L(TEXT("TourDrawBody"), TEXT("Draw right on the model's surfaces.")))
									  : S.Add(NAME_None, TEXT("ruler-dimension-line"), L(TEXT("TourMeasureTitle"), TEXT("Measuring")),
											L(TEXT("TourMeasureBody"), TEXT("Measure distances on the model's surfaces.")));
	switch (Shell)
	{
	case EShell::Desktop:
		// Each branch names TArray<FVornicTourControl> because a bare brace list cannot be an
		// operand of the conditional operator. Drawing gets two rows here and measuring four.
		First.Controls = bDrawing
			? TArray<FVornicTourControl>{C::Control({Cap(TEXT("KeyLeftDrag"), TEXT("Left drag"))}, L(TEXT("TourDrawLeft"), TEXT("Draw"))),
				  C::Control({Cap(TEXT("KeyRightDrag"), TEXT("Right drag"))}, L(TEXT("TourDrawRight"), TEXT("Erase the strokes you sweep over")))}
			: TArray<FVornicTourControl>{
				  C::Control({Cap(TEXT("KeyLeftDrag"), TEXT("Left drag"))}, L(TEXT("TourMeasureLeft"), TEXT("Press on a surface, drag and let go to measure"))),
				  C::Control({Cap(TEXT("KeyLeftDragEnd"), TEXT("Left drag an end"))}, L(TEXT("TourMeasureMove"), TEXT("Move an end point"))),
				  C::Control({Cap(TEXT("KeyRightDrag"), TEXT("Right drag"))}, L(TEXT("TourMeasureRight"), TEXT("Sweep across a measurement to delete it"))),
				  C::Control({TEXT("U")}, L(TEXT("TourMeasureUnits"), TEXT("Switch between metric and imperial")))};
		break;
	case EShell::Mobile:
		// There is a single row in either mode, so the choice can sit inside the braces. Erasing
		// and deleting are left to the second card, since on touch they need the button and not
		// another gesture.
		First.Controls = {bDrawing ? C::Control({Cap(TEXT("KeyDrag"), TEXT("Drag"))}, L(TEXT("TourDrawTouch"), TEXT("Draw with your finger")))
								   : C::Control({Cap(TEXT("KeyDrag"), TEXT("Drag"))},
										 L(TEXT("TourMeasureTouch"), TEXT("Press on a surface, drag and let go to measure")))};
		break;
	case EShell::VR:
		// The triggers take the roles of the two mouse buttons: right draws or measures, left
		// erases or deletes. The desktop rows for moving an end point and for changing units have
		// no counterpart here.
		First.Controls = bDrawing
			? TArray<FVornicTourControl>{C::Control({Cap(TEXT("KeyVRRightTrigger"), TEXT("Right trigger"))}, L(TEXT("TourDrawVRRight"), TEXT("Draw where you point"))),
				  C::Control({Cap(TEXT("KeyVRLeftTrigger"), TEXT("Left trigger"))}, L(TEXT("TourDrawVRLeft"), TEXT("Erase the strokes you sweep over")))}
			: TArray<FVornicTourControl>{C::Control({Cap(TEXT("KeyVRRightTrigger"), TEXT("Right trigger"))},
											 L(TEXT("TourMeasureVRRight"), TEXT("Press on a surface, drag and let go to measure"))),
				  C::Control({Cap(TEXT("KeyVRLeftTrigger"), TEXT("Left trigger"))}, L(TEXT("TourMeasureVRLeft"), TEXT("Sweep across a measurement to delete it")))};
		break;
	default:
		break;
	}
	// This has to come after the switch. Add may move the array's elements, which would leave
	// First dangling.
	if (Shell == EShell::Mobile)
	{
		if (bDrawing)
		{
			// Both modes point at the same anchor, since it is one button whose meaning follows
			// the mode. Only the text differs.
			S.Add(VornicTourAnchor::SceneTouchAction, NAME_None, L(TEXT("TourDrawEraseTitle"), TEXT("Draw or erase")),
				L(TEXT("TourDrawEraseBody"), TEXT("This button switches your finger between drawing and erasing.")));
		}
		else
		{
			S.Add(VornicTourAnchor::SceneTouchAction, NAME_None, L(TEXT("TourMeasureEraseTitle"), TEXT("Measure or delete")),
				L(TEXT("TourMeasureEraseBody"), TEXT("This button switches your finger between measuring and deleting measurements.")));
		}
	}
	return MoveTemp(S.Steps);
}
