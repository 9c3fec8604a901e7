// The click and scene actions: the message panel toggles, web panels open only web addresses, the
// hover action only clears highlights, typed video actions drive their video, scene loads refuse
// addresses that could add launch options, scene states are found by index, key or name, and the
// list action ignores unknown senders.
#include "../SceneNodes/NodeTestWorld.h"

#include "Actions/VornicActionHoverComponent.h"
#include "Actions/VornicActionMediaComponents.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Actions/VornicActionSceneLoading.h"
#include "Actions/VornicActionSceneStateComponent.h"
#include "Blueprint/UserWidget.h"
#include "GUI/Classic/VornicClassicWidgets.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "Async/TaskGraphInterfaces.h"
#include "Materials/VornicVideoMaterial.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScratchFolder.h"
#include "UObject/Package.h"

using namespace VornicNodeTests;

// Hangs one action on a freshly spawned node, drives it with presses, releases, hovers or direct
// calls, and reads back what changed. ActionOn puts the action on the node and Click sends it a
// full press and release; tests that need the state in between send the two halves themselves. The
// evidence is the response, the node's highlight number, or the panel, video or scene state the
// action worked on. Steps within a test build on each other, since the highlight and the action's
// settings carry over from one to the next, so reordering them changes what the later checks
// prove.
class ClickActions : public FNodeTest
{
protected:
	template <typename T>
	T* ActionOn(AVornicTransformNode* Node, TriggerChannel Channel = TriggerChannel::Channel1)
	{
		T* Action = NewObject<T>(Node);
		// The channel is given both to the action and to the node's slot; one parameter feeds both
		// so that they cannot differ.
		Action->SetChannel(Channel);
		Node->SetInteractionComponent(Action, Channel);
		return Action;
	}

	// A press and release of the channel on the node.
	static FInteractionPropagationResponse Click(AVornicTransformNode* Node, TriggerChannel Channel = TriggerChannel::Channel1)
	{
		// The parameters are left at their defaults, so these actions have to work without a
		// character or a hand. The press's answer is dropped and only the release's is returned.
		Node->PropagateBeginInteraction({}, Channel);
		return Node->PropagateEndInteraction({}, Channel);
	}
};

TEST_F(ClickActions, TheMessagePanelTogglesWithEveryClick)
{
	AVornicTransformNode* Sign = Spawn(TEXT("Sign"));
	auto* Box = ActionOn<UVornicActionMessageBoxComponent>(Sign);
	Box->Title = TEXT("Opening hours");
	Box->Text = TEXT("Nine to five");

	// Sent as two halves instead of through Click, because the highlight of 37 exists only between
	// press and release; afterwards it is 4.
	Sign->PropagateBeginInteraction({}, TriggerChannel::Channel1);
	EXPECT_EQ(Sign->GetNodeHighlight(), 37);
	const FInteractionPropagationResponse Answer = Sign->PropagateEndInteraction({}, TriggerChannel::Channel1);
	EXPECT_TRUE(Answer.bHandled);
	EXPECT_EQ(Sign->GetNodeHighlight(), 4);
	AVornicMessageBoxGUIActor* Panel = Box->GetSpawnedMessageBox();
	ASSERT_NE(Panel, nullptr);
	EXPECT_TRUE(Panel->IsMessageBoxShown());
	EXPECT_EQ(Panel->RepProperties.Title, TEXT("Opening hours"));
	EXPECT_EQ(Panel->RepProperties.Text, TEXT("Nine to five"));
	EXPECT_EQ(Panel->GetMessageBoxOwner(), Sign);
	ASSERT_NE(Panel->GetMessageBoxWidget(), nullptr);
	EXPECT_EQ(Panel->GetMessageBoxWidget()->MessageBoxActor.Get(), Panel);
	// The click above left the panel shown, so the next three must hide, show and hide it, on the
	// same actor each time. The loop ends with it hidden.
	for (bool bShown : {false, true, false})
	{
		Click(Sign);
		EXPECT_EQ(Box->GetSpawnedMessageBox(), Panel);
		EXPECT_EQ(Panel->IsMessageBoxShown(), bShown);
	}
	// A panel that went is spawned anew.
	Panel->Destroy();
	// The old panel was hidden when it went, yet the new one must come up shown: the toggle starts
	// over with a new actor. Panel is only compared by address from here on, not read.
	Click(Sign);
	ASSERT_NE(Box->GetSpawnedMessageBox(), nullptr);
	EXPECT_NE(Box->GetSpawnedMessageBox(), Panel);
	EXPECT_TRUE(Box->GetSpawnedMessageBox()->IsMessageBoxShown());
}

TEST_F(ClickActions, WebPanelsOpenOnlyWebAddresses)
{
	struct FCase
	{
		const TCHAR* URL;
		bool bOpens;
	};
	const FCase Cases[] = {
		{TEXT("https://example.org/menu"), true},
		{TEXT("HTTP://example.org"), true},
		{TEXT("javascript:alert(document.cookie)"), false},
		{TEXT("JavaScript://example.org/%0aalert(1)"), false},
		{TEXT("file:///etc/passwd"), false},
		{TEXT("data:text/html,<script>alert(1)</script>"), false},
		{TEXT("http:///nohost"), false},
		{TEXT("https://exa\nmple.org"), false},
		{TEXT(""), false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.URL));
		// Each case gets its own node and action, so a panel opened by one case cannot be mistaken
		// for the result of the next.
		AVornicTransformNode* Kiosk = Spawn(TEXT("Kiosk"));
		auto* Url = ActionOn<UVornicActionURLComponent>(Kiosk);
		Url->URL = Case.URL;
		// The click counts as handled even when the address is refused; only the panel tells the
		// two outcomes apart.
		EXPECT_TRUE(Click(Kiosk).bHandled);
		EXPECT_EQ(IsValid(Url->WebBrowserGUIActor), Case.bOpens);
		if (Case.bOpens)
		{
			EXPECT_EQ(Url->WebBrowserGUIActor->URL, Case.URL);
			EXPECT_EQ(Url->WebBrowserGUIActor->GetWebBrowserOwner(), Kiosk);
			// The page is laid out wide: sixteen by nine.
			EXPECT_EQ(Url->WebBrowserGUIActor->WebBrowserWidgetComponent->GetDrawSize(), FVector2D(1024.0, 576.0));
			// A second click keeps the one panel.
			AVornicWebBrowserGUIActor* Panel = Url->WebBrowserGUIActor;
			Click(Kiosk);
			EXPECT_EQ(Url->WebBrowserGUIActor, Panel);
		}
	}
}

TEST_F(ClickActions, ASoundActionPlaysOnTheReleaseOnlyAndItsCopyPlaysTheSameWave)
{
	VornicTests::FScratchFolder Folder("vornic-sound-action");
	ASSERT_TRUE(Folder.IsValid());
	// Writes a mono tone of 2 seconds at 8000 samples a second, 16000 samples in all. The sox tool
	// has to be installed, or the test stops here.
	ASSERT_TRUE(Folder.Run("sox -n -r 8000 -c 1 chime.wav synth 2 sine 660"));
	AVornicTransformNode* Bell = Spawn(TEXT("Bell"));
	auto* Chime = ActionOn<UVornicActionSoundComponent>(Bell);
	Chime->SetFileName(UTF8_TO_TCHAR(Folder.Path("chime.wav").c_str()));
	// Loading may take several frames, so the world is ticked 0.05 seconds a round until the wave
	// is there. Without a loaded wave the play checks below would prove nothing, hence the assert.
	ASSERT_TRUE(VornicTests::RunFramesUntil([&] { return Chime->SoundComp->IsLoaded(); }, [&] {
		FGameThreadQueue::WaitForWork(0.02);
		World->Tick(0.05f);
	}));

	// A press only lights the node (overlaps do not); the release plays here, with no multicast.
	Bell->PropagateBeginInteraction({}, TriggerChannel::Channel1);
	EXPECT_EQ(Bell->GetNodeHighlight(), 37);
	EXPECT_FALSE(Chime->SoundComp->IsPlaying());
	EXPECT_TRUE(Chime->PropagateBeginOverlap({}).bHandled);
	EXPECT_EQ(Bell->GetNodeHighlight(), 37);
	EXPECT_TRUE(Bell->PropagateEndInteraction({}, TriggerChannel::Channel1).bHandled);
	EXPECT_EQ(Bell->GetNodeHighlight(), 4);
	EXPECT_TRUE(Chime->SoundComp->IsPlaying());

	// A copy on another node plays the wave already imported, without reading the file again.
	AVornicTransformNode* Gong = Spawn(TEXT("Gong"));
	auto* Copy = Cast<UVornicActionSoundComponent>(Chime->CopyAction(Gong, NM_Standalone));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetFileName(), Chime->GetFileName());
	// Both must point to one and the same wave object; a second import would have made another. No
	// frame runs between the copy and this check, so the wave has to be there at once.
	EXPECT_EQ(Copy->SoundComp->GetSoundWave(), Chime->SoundComp->GetSoundWave());
}

TEST_F(ClickActions, TheHoverActionAnswersOnlyHoversAndClearsTheHighlight)
{
	AVornicTransformNode* Statue = Spawn(TEXT("Statue"));
	auto* Hover = ActionOn<UVornicActionHoverComponent>(Statue);
	// Starts from a lit node so that clearing can be seen. The calls below go straight to the
	// action, so the answers are its own and not the node's.
	Statue->SetNodeHighlight(4, true, false);
	EXPECT_TRUE(Hover->PropagateBeginInteraction({}, TriggerChannel::Channel1).IsEmpty());
	EXPECT_TRUE(Hover->PropagateEndInteraction({}, TriggerChannel::Channel1).IsEmpty());
	EXPECT_TRUE(Hover->PropagateBeginOverlap({}).IsEmpty());
	EXPECT_EQ(Statue->GetNodeHighlight(), 4);
	EXPECT_TRUE(Hover->PropagateBeginHover({}, TriggerChannel::Channel1).bHandled);
	EXPECT_EQ(Statue->GetNodeHighlight(), 0);
}

TEST_F(ClickActions, AVideoActionOfNoTypeOnAPlainNodeOnlyHighlights)
{
	AVornicTransformNode* Screen = Spawn(TEXT("Screen"));
	auto* Video = ActionOn<UVornicActionVideoComponent>(Screen);
	Screen->PropagateBeginInteraction({}, TriggerChannel::Channel1);
	EXPECT_EQ(Screen->GetNodeHighlight(), 7);
	EXPECT_TRUE(Screen->PropagateEndInteraction({}, TriggerChannel::Channel1).bHandled);
	EXPECT_EQ(Screen->GetNodeHighlight(), 4);
	// Overlaps are not handled and light nothing, unlike the other click actions.
	Screen->SetNodeHighlight(0, true, false);
	EXPECT_TRUE(Video->PropagateBeginOverlap({}).IsEmpty());
	EXPECT_EQ(Screen->GetNodeHighlight(), 0);
	// Set to 7 first, because an end of overlap that cleared the highlight would go unseen on the
	// 0 left from above.
	Screen->SetNodeHighlight(7, true, false);
	EXPECT_TRUE(Video->PropagateEndOverlap({}).IsEmpty());
	EXPECT_EQ(Screen->GetNodeHighlight(), 7);
	// A key that names nothing does nothing either.
	Video->SetType(EMediaActionType::ePlay);
	// The key is freshly generated and no entity was given it, so the lookup finds no video; the
	// click must still be handled.
	Video->SetVideoMaterialGUID(FVornicGUID::Generate(UVornicData::MainPackageID));
	EXPECT_TRUE(Click(Screen).bHandled);
}

TEST_F(ClickActions, ATypedVideoActionDrivesTheVideoItsKeyNames)
{
	AVornicVideoMaterial* Video = World->GetWorld()->SpawnActor<AVornicVideoMaterial>();
	ASSERT_NE(Video, nullptr);
	Video->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddEntity(FVornicEntityRef(Video));
	Video->Initialize();
	AVornicTransformNode* Remote = Spawn(TEXT("Remote"));
	auto* Action = ActionOn<UVornicActionVideoComponent>(Remote);
	// The key is the only link between action and video: the video was entered in the package
	// under it, and the action holds no pointer.
	Action->SetVideoMaterialGUID(Video->GetEntityGuid());
	Action->SetTime(12);

	Action->SetType(EMediaActionType::ePlay);
	EXPECT_TRUE(Click(Remote).bHandled);
	EXPECT_TRUE(Video->bWantsToPlay);
	Action->SetType(EMediaActionType::ePause);
	Click(Remote);
	EXPECT_FALSE(Video->bWantsToPlay);
	// The steps are chained: play sets the wish to true, pause to false, and toggle turns it back
	// to true. The seek below therefore starts from a playing video, which makes its pause
	// visible.
	Action->SetType(EMediaActionType::eToggle);
	Click(Remote);
	EXPECT_TRUE(Video->bWantsToPlay);
	// A seek shows the frame at the stored whole seconds and stays paused.
	Action->SetType(EMediaActionType::eSeek);
	Click(Remote);
	EXPECT_EQ(Video->PendingSeekTime, 12.0);
	EXPECT_FALSE(Video->bWantsToPlay);
}

TEST_F(ClickActions, SceneLoadsRefuseAddressesThatCouldAddLaunchOptions)
{
	struct FCase
	{
		const TCHAR* Url;
		bool bVR;
		const TCHAR* Expected;
	};
	// The address stands in double quotes, followed by a space and then "-vr" only for VR, so the
	// flat case ends in a space. A quote inside the address would close the value early and leave
	// "-ExecCmds=quit" as an option of its own; such an address yields no arguments at all. An
	// empty address is not refused and gives scene="".
	const FCase Cases[] = {
		{TEXT("https://example.org/scene.vrsim"), false, TEXT("scene=\"https://example.org/scene.vrsim\" ")},
		{TEXT("/scenes/hall.vrsim"), true, TEXT("scene=\"/scenes/hall.vrsim\" -vr")},
		{TEXT(""), false, TEXT("scene=\"\" ")},
		{TEXT("hall.vrsim\" -ExecCmds=quit"), false, TEXT("")},
		{TEXT("hall.vrsim\n-log"), false, TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Url));
		EXPECT_EQ(UVornicActionLoadScene::LaunchArguments(Case.Url, Case.bVR), FString(Case.Expected));
	}
	// Clicked, the action answers even where it loads nothing, and a copy keeps the address.
	AVornicTransformNode* Door = Spawn(TEXT("Door"));
	auto* Load = ActionOn<UVornicActionLoadScene>(Door);
	Load->SetUrl(TEXT("hall.vrsim\" -ExecCmds=quit"));
	EXPECT_TRUE(Click(Door).bHandled);
	auto* Copy = Cast<UVornicActionLoadScene>(Load->CopyAction(Door, NM_Standalone));
	ASSERT_NE(Copy, nullptr);
	// The address is stored and copied as given, quote included; the refusal happens in
	// LaunchArguments, not in the setter.
	EXPECT_EQ(Copy->GetUrl(), Load->GetUrl());
}

TEST_F(ClickActions, SceneStatesAreFoundByIndexKeyOrName)
{
	TArray<AVornicSceneState*> States;
	// The order of adding sets the index: Morning is 0, Evening 1, Night 2.
	for (const TCHAR* Name : {TEXT("Morning"), TEXT("Evening"), TEXT("Night")})
	{
		AVornicSceneState* State = World->GetWorld()->SpawnActor<AVornicSceneState>();
		State->SequenceName = Name;
		State->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
		Package->AddSceneState(State);
		States.Add(State);
	}
	AVornicTransformNode* Switch = Spawn(TEXT("Switch"));
	auto* Action = ActionOn<UVornicActionSceneStateComponent>(Switch);
	AVornicViewerGameState* GameState = World->GameState;
	// The empty placeholder applies nothing.
	EXPECT_EQ(Action->GetSceneState(GameState), nullptr);
	Action->SetSceneStatePackageID(UVornicData::MainPackageID);

	Action->SetName(TEXT("eVeNiNg"));
	EXPECT_EQ(Action->GetSceneState(GameState), States[1]);
	// The name still says Evening, yet Night is found: a key goes before a name.
	Action->SetGUID(States[2]->GetEntityGuid());
	EXPECT_EQ(Action->GetSceneState(GameState), States[2]);
	// Key and name stay set, so finding Morning shows that the index goes before both.
	Action->SetByIndex(true);
	Action->SetIndex(0);
	EXPECT_EQ(Action->GetSceneState(GameState), States[0]);
	// With three states 3 is one past the end. An index out of range finds nothing and does not
	// fall back to the key, which still names Night.
	Action->SetIndex(3);
	EXPECT_EQ(Action->GetSceneState(GameState), nullptr);
	Action->SetIndex(-1);
	EXPECT_EQ(Action->GetSceneState(GameState), nullptr);
	Action->SetByIndex(false);
	// The key has to be cleared, or it would find Night and the unknown name would not be tried.
	Action->SetGUID(FVornicGUID());
	Action->SetName(TEXT("Noon"));
	EXPECT_EQ(Action->GetSceneState(GameState), nullptr);
}

TEST_F(ClickActions, TheSceneStateListShowsItsOptionsAndAppliesTheStateOfAClickedItem)
{
	AVornicTransformNode* Board = Spawn(TEXT("Board"));
	auto* List = ActionOn<UVornicActionSceneStateListComponent>(Board);
	// The widget classes of the list are found once and shared.
	ASSERT_NE(List->ObjectElementClass, nullptr);
	ASSERT_NE(List->ListElementClass, nullptr);
	ASSERT_NE(List->OptionsClass, nullptr);
	EXPECT_EQ(NewObject<UVornicActionSceneStateListComponent>(Board)->OptionsClass, List->OptionsClass);

	// Without an options sheet a click is handled, without a node.
	FInteractionPropagationResponse Answer = Click(Board);
	EXPECT_TRUE(Answer.bHandled);
	EXPECT_EQ(Answer.Node, nullptr);
	EXPECT_EQ(Answer.Action, List);
	EXPECT_EQ(Board->GetNodeHighlight(), 5);

	// With one, the click shows it, once.
	List->OptionsWidget = CreateWidget<UVornicOptions>(World->LocalController, List->OptionsClass);
	ASSERT_NE(List->OptionsWidget, nullptr);
	// Checked before the click, so that being in the viewport afterwards is the click's doing. The
	// second click leaves the sheet up, unlike the message panel, which toggles.
	ASSERT_FALSE(List->OptionsWidget->IsInViewport());
	Click(Board);
	EXPECT_TRUE(List->OptionsWidget->IsInViewport());
	Click(Board);
	EXPECT_TRUE(List->OptionsWidget->IsInViewport());

	// A listed item's click applies its state; other senders are ignored.
	AVornicSceneState* State = World->GetWorld()->SpawnActor<AVornicSceneState>();
	UVornicItem* Item = CreateWidget<UVornicItem>(World->LocalController, List->ObjectElementClass);
	ASSERT_NE(Item, nullptr);
	List->AddItem(Item, State);
	EXPECT_EQ(List->items, TArray<UVornicItem*>{Item});
	const int32 AppliedBefore = State->GetNumApplied();
	// Broadcasting the item's own event, instead of calling the list, also proves that AddItem
	// subscribed the list to it.
	Item->OnObjectClicked.Broadcast(Item);
	EXPECT_EQ(State->GetNumApplied(), AppliedBefore + 1);
	List->OnItemClicked(nullptr);
	// This item has the right class but was not added to the list, so it maps to no state; the
	// count stays at the one application from above.
	List->OnItemClicked(CreateWidget<UVornicItem>(World->LocalController, List->ObjectElementClass));
	EXPECT_EQ(State->GetNumApplied(), AppliedBefore + 1);
	// The state went: its item's click is ignored too.
	State->Destroy();
	// The item is still listed while its state is destroyed; the call only has to return without
	// touching that state.
	List->OnItemClicked(Item);
}
