// The collaboration sub-controller, the lobby panel, its participant rows and the join modal:
// join modes, host-only kicks and starts, exit wording, rows kept while only speaking changes,
// the VR choice falling back when the headset goes, the model's languages pushed into the lobby,
// the guest join's fields and time-out, the model card (the library's card of a local model,
// renewed when the library stores its picture), and invitations both ways.
#include "PeopleFixture.h"

#include "Blueprint/WidgetTree.h"
#include "Tests/LogLines.h"

#include "Collab/VornicCollabManager.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalCollabController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "Managers/VornicDatabaseManager.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"
#include "Managers/VornicVRBranding.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalCollabParticipantRow.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/EditableTextBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Blueprint/WidgetTree.h"

namespace
{
	class CollabLobby : public VornicPeopleTests::FPeopleTest
	{
	protected:
		void SetUp() override
		{
			FPeopleTest::SetUp();
			Collab = World->GetGameInstance()->GetSubsystem<UVornicCollabManager>();
			ASSERT_NE(Collab, nullptr);
			Portal->PeopleController = People;
			Controller = NewObject<UVornicNewPortalCollabController>(Portal);
			Controller->Init(Portal);
			Controller->BindRoot(Root);
			Portal->CollabController = Controller;
			Root->CollabLobby->OnPortalEvent.AddLambda([this](const FString& Name, const FString& Payload) { Events.Add(Name + TEXT("=") + Payload); });
		}
		void TearDown() override
		{
			if (Controller)
			{
				Controller->Shutdown();
			}
			FPeopleTest::TearDown();
		}
		// A lobby with the user and two others (one known only by relay peer id 7).
		void EnterLobby(bool bHost)
		{
			SignIn();
			Collab->LobbyGuid = TEXT("lobby-1");
			Collab->bIsHost = bHost;
			FVornicCollabMember Ann;
			Ann.UserGuid = TEXT("u-ann");
			Ann.Name = TEXT("Ann");
			Collab->Members.Add(Ann.UserGuid, Ann);
			FVornicRelayPeer Peer;
			Peer.Id = 7;
			Peer.Name = TEXT("Visitor");
			Collab->Peers.Add(Peer);
		}
		void Event(const TCHAR* Name, const FString& Payload) { Root->OnCollabEvent.Broadcast(Name, Payload); }

		UVornicCollabManager* Collab = nullptr;
		UVornicNewPortalCollabController* Controller = nullptr;
		TArray<FString> Events;
	};

	FVornicNewPortalCollabParticipant Member(const TCHAR* Id, const TCHAR* Name, bool bHost = false)
	{
		FVornicNewPortalCollabParticipant Row;
		Row.Id = Id;
		Row.Name = Name;
		Row.bIsHost = bHost;
		Row.State = TEXT("Ready");
		return Row;
	}

	// Whether a text block under the widget shows Text.
	bool CollabLobbyShowsText(UWidget* Widget, const FString& Text)
	{
		if (!Widget || Widget->GetVisibility() == ESlateVisibility::Collapsed)
		{
			return false;
		}
		if (const UTextBlock* Block = Cast<UTextBlock>(Widget))
		{
			return Block->GetText().ToString() == Text;
		}
		if (UUserWidget* User = Cast<UUserWidget>(Widget))
		{
			return CollabLobbyShowsText(User->WidgetTree ? User->WidgetTree->RootWidget : nullptr, Text);
		}
		if (UPanelWidget* Panel = Cast<UPanelWidget>(Widget))
		{
			for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
			{
				if (CollabLobbyShowsText(Panel->GetChildAt(Index), Text))
				{
					return true;
				}
			}
		}
		return false;
	}
}

TEST_F(CollabLobby, JoinModesHostOnlyStartAndTheAudioChoices)
{
	const struct
	{
		const TCHAR* Payload;
		uint8 Mode;
	} Cases[] = {{TEXT("MR"), 2}, {TEXT("mr"), 2}, {TEXT("vr"), 1}, {TEXT("VR"), 1}, {TEXT(""), 0}, {TEXT("desktop"), 0}, {TEXT("mixed"), 0}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(UVornicNewPortalCollabController::JoinModeOf(Case.Payload), Case.Mode) << TCHAR_TO_UTF8(Case.Payload);
	}
	EnterLobby(false);
	Event(TEXT("Collab.Mode"), TEXT("vr"));
	EXPECT_EQ(Collab->JoinMode, 1);
	// A member who is not the host cannot start (the mode stays as it was).
	Event(TEXT("Collab.Start"), TEXT("MR"));
	EXPECT_EQ(Collab->JoinMode, 1);
	Collab->bIsHost = true;
	Event(TEXT("Collab.Start"), TEXT("MR"));
	EXPECT_EQ(Collab->JoinMode, 2);
	Event(TEXT("collab.start"), FString());
	EXPECT_EQ(Collab->JoinMode, 0);

	Event(TEXT("Collab.Mic"), TEXT("true"));
	EXPECT_FALSE(Collab->bMicOn);
	Event(TEXT("Collab.Speaker"), TEXT("false"));
	EXPECT_TRUE(Collab->bSpeakerOn);

	// The microphone picked in the lobby is the device's default from now on.
	Event(TEXT("Collab.AudioInput"), TEXT("usb-mic-2"));
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(World->GetGameInstance());
	ASSERT_NE(GameInstance, nullptr);
	EXPECT_EQ(GameInstance->GetDefaultMicName(), TEXT("usb-mic-2"));
}

TEST_F(CollabLobby, KicksAreTheHostsAndNameTheMember)
{
	EnterLobby(false);
	Event(TEXT("Collab.Kick"), TEXT("u-ann"));
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());

	Collab->bIsHost = true;
	Event(TEXT("Collab.Kick"), TEXT("PEER:7"));
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetMessageText(), TEXT("Are you sure you want to kick Visitor?"));
	EXPECT_EQ(Root->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Danger);
	Root->ConfirmModal->Close();
	Event(TEXT("Collab.Kick"), TEXT("peer:99"));
	EXPECT_EQ(Root->ConfirmModal->GetMessageText(), TEXT("Are you sure you want to kick this member?"));
	Root->ConfirmModal->Close();

	// The exit question tells the host that everybody's session ends, a member only that they leave.
	Event(TEXT("Collab.RequestEnd"), FString());
	EXPECT_EQ(Root->ConfirmModal->GetMessageText(), TEXT("Exiting will end the collaboration for everyone."));
	Root->ConfirmModal->Close();
	Collab->bIsHost = false;
	Event(TEXT("Collab.RequestEnd"), FString());
	EXPECT_EQ(Root->ConfirmModal->GetMessageText(), TEXT("You will exit this collaboration."));
}

TEST_F(CollabLobby, TheModelsLanguagesAndTheChosenOnesReachTheLobby)
{
	EnterLobby(true);
	Collab->PackageLanguages.Written = {{TEXT("en-US"), TEXT("English")}, {TEXT("de"), TEXT("Deutsch")}};
	Collab->PackageLanguages.Voice = {{TEXT("fr"), TEXT("Fran\u00e7ais")}};
	Collab->WrittenLanguage = TEXT("de");
	Collab->VoiceLanguage = TEXT("fr");
	Collab->bLanguagesLoading = true;
	Controller->ApplyCollabToRoot();
	const UVornicNewPortalDesktopCollabLobby* Lobby = Root->CollabLobby;
	ASSERT_EQ(Lobby->WrittenLanguages.Num(), 2);
	EXPECT_EQ(Lobby->WrittenLanguages[1].Code, TEXT("de"));
	EXPECT_EQ(Lobby->WrittenLanguages[1].Label, TEXT("Deutsch"));
	ASSERT_EQ(Lobby->VoiceLanguages.Num(), 1);
	EXPECT_EQ(Lobby->VoiceLanguages[0].Code, TEXT("fr"));
	EXPECT_EQ(Lobby->SelectedWrittenLanguage, TEXT("de"));
	EXPECT_EQ(Lobby->SelectedVoiceLanguage, TEXT("fr"));
	EXPECT_TRUE(Lobby->bLanguagesLoading);

	// A model without languages empties both menus.
	Collab->PackageLanguages = FVornicPackageLanguages();
	Collab->bLanguagesLoading = false;
	Controller->ApplyCollabToRoot();
	EXPECT_TRUE(Lobby->WrittenLanguages.IsEmpty());
	EXPECT_TRUE(Lobby->VoiceLanguages.IsEmpty());
	EXPECT_FALSE(Lobby->bLanguagesLoading);
}

TEST_F(CollabLobby, TheRootHandsEachLobbySettingOnUnchangedAndSkipsAMissingLobby)
{
	// A root not laid out yet has no lobby: every setter is skipped without harm.
	UVornicNewPortalDesktopRoot* Bare = CreateWidget<UVornicNewPortalDesktopRoot>(World->Get().GetWorld(), UVornicNewPortalDesktopRoot::StaticClass());
	ASSERT_TRUE(Bare && !Bare->CollabLobby);
	Bare->SetCollabLanguages({}, {}, TEXT("de"), TEXT("fr"), true);
	Bare->SetCollabVRAvailable(false);
	Bare->SetCollabLaunchMode(true, false);
	Bare->SetCollabIsHost(false);
	Bare->SetCollabStartEnabled(true);
	Bare->SetCollabVersionBlocked(true);
	Bare->SetCollabParticipantLimit(4);
	Bare->SetCollabServerStatus(TEXT("Up"), FVornicNewPortalStyle::Green(), 40);
	Bare->SetCollabAudio({}, {});
	Bare->SetCollabAudioToggles(false, false);

	// Each value differs from the lobby's start value, so a setter that does not reach it, or
	// swaps its two flags, shows.
	UVornicNewPortalDesktopCollabLobby* Lobby = Root->CollabLobby;
	ASSERT_NE(Lobby, nullptr);
	// Name, id, in use: the record's field order.
	const FVornicNewPortalAudioDevice Mic{TEXT("Desk mic"), TEXT("mic-2"), true};
	const struct
	{
		const TCHAR* Setter;
		TFunction<void()> Apply;
		TFunction<bool()> Shown;
	} Cases[] = {
		{TEXT("IsHost"), [&] { Root->SetCollabIsHost(false); }, [&] { return !Lobby->bIsHost; }},
		{TEXT("StartEnabled"), [&] { Root->SetCollabStartEnabled(true); }, [&] { return Lobby->bStartEnabled; }},
		{TEXT("VersionBlocked"), [&] { Root->SetCollabVersionBlocked(true); }, [&] { return Lobby->bVersionBlocked; }},
		{TEXT("ParticipantLimit"), [&] { Root->SetCollabParticipantLimit(4); }, [&] { return Lobby->ParticipantLimit == 4; }},
		{TEXT("LaunchMode"), [&] { Root->SetCollabLaunchMode(true, false); }, [&] { return Lobby->bVRMode && !Lobby->bMixedReality; }},
		{TEXT("VRAvailable"), [&] { Root->SetCollabVRAvailable(false); }, [&] { return !Lobby->bVRAvailable; }},
		{TEXT("Languages"), [&] { Root->SetCollabLanguages({{TEXT("de"), TEXT("Deutsch")}}, {{TEXT("fr"), TEXT("Fran\u00e7ais")}}, TEXT("de"), TEXT("fr"), true); },
			[&] {
				return Lobby->WrittenLanguages.Num() == 1 && Lobby->WrittenLanguages[0].Code == TEXT("de") && Lobby->VoiceLanguages.Num() == 1
					&& Lobby->SelectedWrittenLanguage == TEXT("de") && Lobby->SelectedVoiceLanguage == TEXT("fr") && Lobby->bLanguagesLoading;
			}},
		{TEXT("Audio"), [&] { Root->SetCollabAudio({Mic}, {}); },
			[&] {
				return Lobby->InputDevices.Num() == 1 && Lobby->InputDevices[0].Id == TEXT("mic-2") && Lobby->InputDevices[0].Name == TEXT("Desk mic")
					&& Lobby->InputDevices[0].bSelected && Lobby->OutputDevices.IsEmpty();
			}},
		{TEXT("AudioToggles"), [&] { Root->SetCollabAudioToggles(false, true); }, [&] { return !Lobby->bMicOn && Lobby->bSpeakerOn; }},
		{TEXT("ServerStatus"), [&] { Root->SetCollabServerStatus(TEXT("Server up"), FVornicNewPortalStyle::Green(), 40); },
			[&] {
				return Lobby->ServerStatusText && Lobby->ServerStatusText->GetText().ToString() == TEXT("Server up") && Lobby->ServerStatusRow
					&& Lobby->ServerStatusRow->GetVisibility() == ESlateVisibility::Visible;
			}},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_FALSE(Case.Shown()) << TCHAR_TO_UTF8(Case.Setter) << " already shown before the call";
		Case.Apply();
		EXPECT_TRUE(Case.Shown()) << TCHAR_TO_UTF8(Case.Setter);
	}
	// An empty status text hides the indicator again.
	Root->SetCollabServerStatus(FString(), FVornicNewPortalStyle::Text7(), -1);
	EXPECT_EQ(Lobby->ServerStatusRow->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(CollabLobby, RowsShowStatesAndTheHostsControlsOnly)
{
	EnterLobby(true);
	FVornicCollabMember Invited;
	Invited.UserGuid = TEXT("u-inv");
	Invited.Email = TEXT("inv@x.com");
	Invited.Status = TEXT("Invited");
	Collab->Members.Add(Invited.UserGuid, Invited);
	const TArray<FVornicNewPortalCollabParticipant> Rows = Controller->BuildParticipantRows();
	const FVornicNewPortalCollabParticipant* Visitor = Rows.FindByPredicate([](const FVornicNewPortalCollabParticipant& R) { return R.Id == TEXT("peer:7"); });
	const FVornicNewPortalCollabParticipant* Pending = Rows.FindByPredicate([](const FVornicNewPortalCollabParticipant& R) { return R.Id == TEXT("u-inv"); });
	ASSERT_TRUE(Visitor && Pending);
	EXPECT_EQ(Visitor->State, TEXT("Ready"));
	EXPECT_EQ(Pending->Name, TEXT("inv@x.com"));
	EXPECT_EQ(Pending->State, TEXT("Invited"));
	EXPECT_EQ(Pending->StateColor, FVornicNewPortalStyle::Text7());
	EXPECT_EQ(Visitor->StateColor, FVornicNewPortalStyle::Green());
	EXPECT_EQ(Rows[0].AvatarColor, FVornicNewPortalStyle::Accent());
	// The lobby's server status is pushed hidden, in the same muted colour.
	Controller->ApplyCollabToRoot();
	ASSERT_NE(Root->CollabLobby->ServerStatusText, nullptr);
	EXPECT_EQ(Root->CollabLobby->ServerStatusText->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text7());
	EXPECT_EQ(Root->CollabLobby->ServerStatusRow->GetVisibility(), ESlateVisibility::Collapsed);

	// The lobby: the host's own row never offers removal, another's does on hover.
	UVornicNewPortalDesktopCollabLobby* Lobby = Root->CollabLobby;
	Lobby->SetIsHost(true);
	Lobby->Open(FVornicNewPortalItemData());
	Lobby->SetParticipants({Member(TEXT("u-me"), TEXT("Me"), true), Member(TEXT("u-ann"), TEXT("Ann"))});
	ASSERT_EQ(Lobby->ParticipantRows.Num(), 2);
	EXPECT_FALSE(Lobby->ParticipantRows[0]->CanRemove());
	EXPECT_TRUE(Lobby->ParticipantRows[1]->CanRemove());
	Lobby->ParticipantRows[1]->bHovered = true;
	Lobby->ParticipantRows[1]->SetData(Lobby->ParticipantRows[1]->Participant, true);
	EXPECT_TRUE(Lobby->ParticipantRows[1]->IsRemoveShown());
	Lobby->ParticipantRows[1]->PressRemove();
	EXPECT_TRUE(Events.Contains(TEXT("Collab.Kick=u-ann")));

	// A guest viewer: no remove button on any row, hovered or not, and no start or invite.
	Lobby->SetIsHost(false);
	for (UVornicNewPortalCollabParticipantRow* Row : Lobby->ParticipantRows)
	{
		Row->bHovered = true;
		Row->SetData(Row->Participant, false);
		EXPECT_FALSE(Row->IsRemoveShown());
	}
	EXPECT_EQ(Lobby->StartSessionButton->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Lobby->InvitePeopleButton->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(CollabLobby, RowsTellAnIncompatibleVersionAndARunningSessionAndColoursGoRoundThePalette)
{
	EnterLobby(true);
	for (const TCHAR* Guid : {TEXT("u-old"), TEXT("u-red"), TEXT("u-5"), TEXT("u-6"), TEXT("u-7")})
	{
		FVornicCollabMember Joined;
		Joined.UserGuid = Guid;
		Joined.Name = Guid;
		Joined.bCompatibleVersion = FString(Guid) != TEXT("u-old");
		Joined.PreferredColor = FString(Guid) == TEXT("u-red") ? TEXT("FF0000") : TEXT("");
		Collab->Members.Add(Joined.UserGuid, Joined);
	}
	const auto StateOf = [](const TArray<FVornicNewPortalCollabParticipant>& Rows, const TCHAR* Id) {
		const FVornicNewPortalCollabParticipant* Row = Rows.FindByPredicate([Id](const FVornicNewPortalCollabParticipant& R) { return R.Id == Id; });
		return Row ? Row->State : FString(TEXT("(no row)"));
	};

	// Without a running session: a member without a relay peer is ready, an old version says so.
	Collab->CurrentLaunchKey.Empty();
	TArray<FVornicNewPortalCollabParticipant> Rows = Controller->BuildParticipantRows();
	EXPECT_EQ(StateOf(Rows, TEXT("u-ann")), TEXT("Ready"));
	EXPECT_EQ(StateOf(Rows, TEXT("u-old")), TEXT("Incompatible Version"));

	// While a session runs: members without a relay peer are in it, an old version still says so and
	// a member on the relay stays ready.
	Collab->CurrentLaunchKey = TEXT("launch-1");
	Rows = Controller->BuildParticipantRows();
	EXPECT_EQ(StateOf(Rows, TEXT("u-ann")), TEXT("In session"));
	EXPECT_EQ(StateOf(Rows, TEXT("u-old")), TEXT("Incompatible Version"));
	EXPECT_EQ(StateOf(Rows, TEXT("peer:7")), TEXT("Ready"));
	const FVornicNewPortalCollabParticipant* Old = Rows.FindByPredicate([](const FVornicNewPortalCollabParticipant& R) { return R.Id == TEXT("u-old"); });
	ASSERT_NE(Old, nullptr);
	EXPECT_EQ(Old->StateColor, FVornicNewPortalStyle::Red());

	// Colours by place in the list, six of them and then round again; a preferred colour wins.
	ASSERT_GE(Rows.Num(), 8);
	EXPECT_EQ(Rows[0].AvatarColor, FVornicNewPortalStyle::Accent());
	EXPECT_EQ(Rows[1].AvatarColor, FVornicNewPortalStyle::Blue());
	EXPECT_EQ(Rows[2].AvatarColor, FVornicNewPortalStyle::Green());
	EXPECT_EQ(Rows[4].Id, TEXT("u-red"));
	EXPECT_EQ(Rows[4].AvatarColor, FLinearColor(1.0f, 0.0f, 0.0f, 1.0f));
	EXPECT_EQ(Rows[6].AvatarColor, FVornicNewPortalStyle::Accent());
	EXPECT_EQ(Rows[7].AvatarColor, FVornicNewPortalStyle::Blue());
}

TEST_F(CollabLobby, ASpeakingOnlyChangeKeepsTheRows)
{
	UVornicNewPortalDesktopCollabLobby* Lobby = Root->CollabLobby;
	Lobby->Open(FVornicNewPortalItemData());
	TArray<FVornicNewPortalCollabParticipant> List = {Member(TEXT("u-me"), TEXT("Me"), true), Member(TEXT("u-ann"), TEXT("Ann"))};
	Lobby->SetParticipants(List);
	const int32 Builds = Lobby->ParticipantBuilds;
	UVornicNewPortalCollabParticipantRow* AnnRow = Lobby->ParticipantRows[1];

	List[1].bSpeaking = true;
	Lobby->SetParticipants(List);
	EXPECT_EQ(Lobby->ParticipantBuilds, Builds);
	EXPECT_EQ(Lobby->ParticipantRows[1], AnnRow);
	EXPECT_TRUE(AnnRow->Participant.bSpeaking);
	// The same list again builds nothing; a changed state rebuilds.
	Lobby->SetParticipants(List);
	EXPECT_EQ(Lobby->ParticipantBuilds, Builds);
	List[1].State = TEXT("In session");
	Lobby->SetParticipants(List);
	EXPECT_EQ(Lobby->ParticipantBuilds, Builds + 1);
	EXPECT_NE(Lobby->ParticipantRows[1], AnnRow);
}

TEST_F(CollabLobby, AChosenVRFallsBackToDesktopWhenTheHeadsetGoes)
{
	UVornicNewPortalDesktopCollabLobby* Lobby = Root->CollabLobby;
	Lobby->SetVRAvailable(true);
	Lobby->Open(FVornicNewPortalItemData());
	Lobby->ChooseVRMode(true);
	EXPECT_EQ(Events.Last(), TEXT("Collab.Mode=vr"));
	// The segment already chosen raises nothing.
	Events.Reset();
	Lobby->ChooseVRMode(true);
	EXPECT_TRUE(Events.IsEmpty());
	Lobby->SetVRAvailable(false);
	ASSERT_EQ(Events.Num(), 1);
	EXPECT_EQ(Events[0], TEXT("Collab.Mode=desktop"));
	EXPECT_FALSE(Lobby->ModeSegmentsBox->GetChildAt(1)->GetIsEnabled());
	// VR cannot be chosen again without a headset.
	Lobby->ChooseVRMode(true);
	EXPECT_EQ(Lobby->ModeString(), TEXT("desktop"));

	// Start waits for a model; with one and the controller's leave it starts in the chosen mode.
	Lobby->SetIsHost(true);
	Lobby->SetStartEnabled(true);
	EXPECT_FALSE(Lobby->IsStartButtonEnabled());
	EXPECT_EQ(Lobby->GetStartTooltip(), TEXT("Select a model to start"));
	FVornicNewPortalItemData Model;
	Model.Guid = TEXT("pkg-1");
	Lobby->SetModel(Model);
	Lobby->PressStart();
	EXPECT_EQ(Events.Last(), TEXT("Collab.Start=desktop"));
}

TEST_F(CollabLobby, TheModelsLanguagesReachTheLobbyAndTheHostsChoiceGoesBack)
{
	EnterLobby(true);
	// As the portal's show does: the controller follows the manager's lobby changes.
	Controller->EnsureSubscribed();
	Collab->Model.Guid = TEXT("pkg-1");
	UVornicNewPortalDesktopCollabLobby* Lobby = Root->CollabLobby;
	Lobby->Open(FVornicNewPortalItemData());

	// While the host reads the model's languages the lobby says so.
	Collab->bLanguagesLoading = true;
	Collab->OnLobbyChanged.Broadcast();
	EXPECT_TRUE(Lobby->bLanguagesLoading);

	// The read languages: tags become codes, names labels, in order; the first of each is chosen.
	FVornicPackageLanguages Read;
	Read.Written = {{TEXT("en-US"), TEXT("English")}, {TEXT("de-DE"), TEXT("Deutsch")}};
	Read.Voice = {{TEXT("fr-FR"), TEXT("Fran\u00E7ais")}};
	Collab->FinishLanguages(TEXT("pkg-1"), true, Read);
	EXPECT_FALSE(Lobby->bLanguagesLoading);
	ASSERT_EQ(Lobby->WrittenLanguages.Num(), 2);
	EXPECT_EQ(Lobby->WrittenLanguages[1].Code, TEXT("de-DE"));
	EXPECT_EQ(Lobby->WrittenLanguages[1].Label, TEXT("Deutsch"));
	ASSERT_EQ(Lobby->VoiceLanguages.Num(), 1);
	EXPECT_EQ(Lobby->VoiceLanguages[0].Label, TEXT("Fran\u00E7ais"));
	EXPECT_EQ(Lobby->SelectedWrittenLanguage, TEXT("en-US"));
	EXPECT_EQ(Lobby->SelectedVoiceLanguage, TEXT("fr-FR"));

	// The host's pick goes through the controller to the manager and comes back as the selection.
	Lobby->ChooseLanguage(1, TEXT("de-DE"));
	EXPECT_EQ(Collab->WrittenLanguage, TEXT("de-DE"));
	EXPECT_EQ(Lobby->SelectedWrittenLanguage, TEXT("de-DE"));
	EXPECT_TRUE(CollabLobbyShowsText(Lobby->LanguagesBox, TEXT("Deutsch")));
	// A tag the model does not offer changes nothing.
	Event(TEXT("Collab.LangVoice"), TEXT("xx-XX"));
	EXPECT_EQ(Lobby->SelectedVoiceLanguage, TEXT("fr-FR"));

	// A guest mirrors the host's state and, with nothing picked yet, waits for the host.
	Collab->bIsHost = false;
	Collab->WrittenLanguage.Empty();
	Collab->OnLobbyChanged.Broadcast();
	EXPECT_EQ(Lobby->WrittenLanguages.Num(), 2);
	EXPECT_TRUE(Lobby->SelectedWrittenLanguage.IsEmpty());
	EXPECT_TRUE(CollabLobbyShowsText(Lobby->LanguagesBox, TEXT("Waiting for the host")));
	Event(TEXT("Collab.LangWritten"), TEXT("en-US"));
	EXPECT_TRUE(Collab->WrittenLanguage.IsEmpty());
}

TEST_F(CollabLobby, GuestJoinKeepsFieldsWholeAndTimesOut)
{
	UVornicNewPortalDesktopJoinCollabModal* Modal = Root->JoinCollabModal;
	TArray<TPair<FString, FString>> Joins;
	Modal->OnJoinAsGuest.AddLambda([&](const FString& Name, const FString& Email) { Joins.Emplace(Name, Email); });
	Modal->Open(TEXT("Host Ann"));
	Modal->NameInput->SetText(FText::FromString(TEXT("   ")));
	Modal->PressJoinAsGuest();
	EXPECT_TRUE(Joins.IsEmpty());
	EXPECT_EQ(Modal->Error, TEXT("Enter a name to join as a guest."));

	Modal->NameInput->SetText(FText::FromString(TEXT(" A|B ")));
	Modal->EmailInput->SetText(FText::FromString(TEXT("a@b.c")));
	Modal->PressJoinAsGuest();
	ASSERT_EQ(Joins.Num(), 1);
	EXPECT_EQ(Joins[0].Key, TEXT("A|B"));
	EXPECT_EQ(Joins[0].Value, TEXT("a@b.c"));
	EXPECT_TRUE(Modal->IsJoining());
	EXPECT_FALSE(Modal->JoinButton->GetIsEnabled());
	// Its close button, and everything around it, stays enabled while the join is under way.
	const UWidget* CloseButton = Modal->WidgetTree->FindWidget(FName(*(Modal->GetClass()->GetName() + TEXT("Close"))));
	ASSERT_NE(CloseButton, nullptr);
	bool bCloseUsable = Modal->GetIsEnabled();
	for (const UWidget* At = CloseButton; At; At = At->GetParent())
	{
		bCloseUsable = bCloseUsable && At->GetIsEnabled();
	}
	EXPECT_TRUE(bCloseUsable);

	// No answer: the join is reported as failed and the modal is usable, fields kept.
	World->Get().TickFor(Modal->JoinTimeoutSeconds + 1.f, 0.5f);
	EXPECT_FALSE(Modal->IsJoining());
	EXPECT_FALSE(Modal->Error.IsEmpty());
	EXPECT_TRUE(Modal->JoinButton->GetIsEnabled());
	EXPECT_EQ(Modal->NameInput->GetText().ToString(), TEXT(" A|B "));
	// Closing works at any time, a join under way included.
	Modal->PressJoinAsGuest();
	Modal->Close();
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_FALSE(Modal->IsJoining());

	// The joined text event of the root is not split again: with an invitation waiting, one press
	// makes one guest sign-in attempt (here refused for want of an online identity), the event none.
	const int32 Before = Joins.Num();
	Collab->SetPendingInvitation(TEXT("inv-1"), TEXT("Host Ann"));
	const VornicTests::FLogLines Log;
	Modal->Open(TEXT("Host Ann"));
	Modal->NameInput->SetText(FText::FromString(TEXT("A|B")));
	Modal->PressJoinAsGuest();
	Event(TEXT("Collab.JoinAsGuest"), TEXT("A|B|a@b.c"));
	EXPECT_EQ(Joins.Num(), Before + 1);
	const TArray<FString> Lines = Log.Copy();
	EXPECT_EQ(Lines.FilterByPredicate([](const FString& Line) { return Line.Contains(TEXT("A guest cannot sign in")); }).Num(), 1);
}

TEST_F(CollabLobby, TheModelCardIsTheLibrarysCardOfALocalModelAndIsRenewedWhenItsPictureIsStored)
{
	UVornicNewPortalLibraryController* Library = NewObject<UVornicNewPortalLibraryController>(Portal);
	Library->Init(Portal);
	Library->BindRoot(Root);
	Portal->LibraryController = Library;
	EnterLobby(true);
	Collab->Model.Guid = TEXT("pkg-lobby-card");
	Collab->Model.Title = TEXT("Lobby title");
	Collab->Model.Publisher = TEXT("Lobby author");
	// Not in the library: the lobby's own title and author; without a title, a placeholder name.
	EXPECT_EQ(Controller->BuildCurrentPartyItem().Name, TEXT("Lobby title"));
	EXPECT_EQ(Controller->BuildCurrentPartyItem().Author, TEXT("Lobby author"));
	Collab->Model.Title.Empty();
	EXPECT_EQ(Controller->BuildCurrentPartyItem().Name, TEXT("No package selected"));

	// In the library: its card, exactly.
	TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
	Row->Guid = TEXT("pkg-lobby-card");
	Row->Title = TEXT("Library title");
	Row->ImageID = TEXT("img-lobby-7");
	Row->bShowMain = true;
	ASSERT_TRUE(FVornicDatabaseManager::Get()->AddVRItem(Row, false));
	const FVornicNewPortalItemData Card = Controller->BuildCurrentPartyItem();
	EXPECT_EQ(Card.Name, Library->ConvertPackage(Row).Name);
	EXPECT_EQ(Card.Name, TEXT("Library title"));

	// The library stored that model's picture: the lobby's card is renewed; another picture changes nothing.
	FVornicNewPortalItemData Stale;
	Stale.Guid = TEXT("stale");
	Root->SetCollabModel(Stale);
	Controller->HandleLibraryThumbnail(TEXT("img-other"));
	EXPECT_EQ(Root->CollabLobby->Model.Guid, TEXT("stale"));
	Controller->HandleLibraryThumbnail(TEXT("IMG-LOBBY-7"));
	EXPECT_EQ(Root->CollabLobby->Model.Guid, TEXT("pkg-lobby-card"));
	EXPECT_EQ(Root->CollabLobby->Model.Name, TEXT("Library title"));
	FVornicDatabaseManager::Get()->DeleteVRPackage(TEXT("pkg-lobby-card"), EModelCategory::eNONE);

	// Covers only from http(s) addresses, each asked for once.
	Controller->RequestModelCover(TEXT("ftp://covers.example.test/a.png"));
	EXPECT_TRUE(Controller->PendingCoverUrls.IsEmpty());
	Library->Shutdown();
}

// Inviting from the share dialog reaches every chosen contact and every member of a chosen group
// once, leaves out whoever is already in the lobby, and without a lobby starts one for the item;
// signed out it sends nothing and asks the user to sign in.
TEST_F(CollabLobby, InvitationsGoToEveryoneChosenWhoIsNotInTheLobbyYet)
{
	Show({{TEXT("u-ann"), TEXT("c-ann"), TEXT("Ann"), TEXT("ann@x.com"), TEXT("g-team"), TEXT("Team")},
		{TEXT("u-bob"), TEXT("c-bob"), TEXT("Bob"), TEXT("bob@x.com"), TEXT("g-team"), TEXT("Team")},
		{TEXT("u-cy"), TEXT("c-cy"), TEXT("Cy"), TEXT("cy@x.com")}});
	ASSERT_TRUE(Friends->GetGroup(TEXT("g-team")).IsValid());
	EnterLobby(true);
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("pkg-1");
	const auto Invited = [this]() {
		std::vector<std::string> Users;
		for (const VornicTest::FWebServiceRequest& Request : To("POST", "/lobby/web/invite"))
		{
			const size_t At = Request.Body.find("\"invited_user\"");
			Users.push_back(At == std::string::npos ? Request.Body : Request.Body.substr(At));
		}
		std::sort(Users.begin(), Users.end());
		return Users;
	};
	// Cy by name, Ann chosen twice (by name and through the group) but already in the lobby, Bob
	// through the group only; the flags of the dialog play no part.
	Root->OnInviteToSession.Broadcast(Item, {TEXT("u:u-cy"), TEXT("u:u-ann")}, {TEXT("g:g-team")}, true, true);
	ASSERT_TRUE(PumpUntil([&] { return Invited().size() >= 2; }));
	Settle();
	const std::vector<std::string> Users = Invited();
	ASSERT_EQ(Users.size(), 2u);
	EXPECT_NE(Users[0].find("u-bob"), std::string::npos) << Users[0];
	EXPECT_NE(Users[1].find("u-cy"), std::string::npos) << Users[1];

	// Only members already in the lobby: nothing goes out.
	Root->OnInviteToSession.Broadcast(Item, {TEXT("u:u-ann")}, {}, false, false);
	Settle();
	EXPECT_EQ(Invited().size(), 2u) << ::testing::PrintToString(Invited());

	// Out of the lobby an invitation first creates one for the item.
	Collab->LobbyGuid.Reset();
	Collab->Members.Reset();
	Root->OnInviteToSession.Broadcast(Item, {TEXT("u:u-cy")}, {}, false, false);
	ASSERT_TRUE(PumpUntil([&] { return !To("POST", "/lobby/web/create").empty(); }));
	EXPECT_NE(To("POST", "/lobby/web/create")[0].Body.find("\"pkg-1\""), std::string::npos);

	// Signed out: the sign-in opens and nothing is sent.
	Settle();
	Collab->LobbyGuid.Reset();
	Collab->bRequestInFlight = false;
	Login->SetSignedInUser(false, FString(), FString(), {}, FString());
	const size_t Creates = To("POST", "/lobby/web/create").size();
	const size_t Invites = Invited().size();
	Root->OnInviteToSession.Broadcast(Item, {TEXT("u:u-cy")}, {}, false, false);
	Settle();
	EXPECT_TRUE(Root->AuthModal->IsOpen());
	EXPECT_EQ(To("POST", "/lobby/web/create").size(), Creates);
	EXPECT_EQ(Invited().size(), Invites);
}

// Opening the invitation dialog from the lobby ticks the members who are already there (but not the
// user), so they are not invited twice.
TEST_F(CollabLobby, TheInvitationDialogStartsWithThePresentMembersTicked)
{
	Show({{TEXT("u-ann"), TEXT("c-ann"), TEXT("Ann"), TEXT("ann@x.com")}, {TEXT("u-cy"), TEXT("c-cy"), TEXT("Cy"), TEXT("cy@x.com")}});
	EnterLobby(true);
	FVornicCollabMember Me;
	Me.UserGuid = TEXT("u-me");
	Me.Name = TEXT("Me");
	Collab->Members.Add(Me.UserGuid, Me);
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("pkg-1");
	Root->ShareModal->Open(Item, EVornicNewPortalShareMode::Invite);
	Root->OnInviteOpened.Broadcast(Item);
	EXPECT_TRUE(Root->ShareModal->SelectedContacts.Contains(TEXT("u:u-ann")));
	EXPECT_FALSE(Root->ShareModal->SelectedContacts.Contains(TEXT("u:u-me")));
	EXPECT_FALSE(Root->ShareModal->SelectedContacts.Contains(TEXT("u:u-cy")));
}

// An invitation link while nobody is signed in opens the join modal naming the host, unless the
// edition's branding has collaboration off: the link can come before the portal was ever shown, when
// the portal's own copy of that switch still says on.
TEST_F(CollabLobby, AnInvitationWhileSignedOutOpensTheJoinModalUnlessTheBrandingHasNoCollaboration)
{
	UVornicVRBranding* Branding = Cast<UVornicGameInstance>(World->GetGameInstance())->GetBrandingManager();
	ASSERT_NE(Branding, nullptr);
	Branding->BRANDED_EnableCollaboration = false;
	ASSERT_TRUE(FVornicNewPortalStyle::CollaborationEnabled());
	Portal->ShowInviteLogin(TEXT("Host Ann"), TEXT("inv-1"));
	EXPECT_FALSE(Root->JoinCollabModal->IsOpen());
	EXPECT_FALSE(Root->IsInViewport()) << "the portal is not shown for it either";

	Branding->BRANDED_EnableCollaboration = true;
	Portal->ShowInviteLogin(TEXT("Host Ann"), TEXT("inv-1"));
	UVornicNewPortalDesktopRoot* Shown = Portal->RootWidget;
	ASSERT_NE(Shown, nullptr);
	ASSERT_TRUE(Shown->JoinCollabModal->IsOpen());
	EXPECT_EQ(Shown->JoinCollabModal->Host, TEXT("Host Ann"));
	Portal->ShowInviteLoginError(TEXT("The invitation has expired."));
	EXPECT_EQ(Shown->JoinCollabModal->Error, TEXT("The invitation has expired."));
}
