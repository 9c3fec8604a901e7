// The lobby's controls: header and dock, the model picker, the default invitation link, the audio
// menu, holding a chat message, the hidden avatar in mixed reality, the language lists and start's
// mode, each checked by the action it raises and the state it leaves.
#include "../NewPortalUI/PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"

namespace
{
	FVornicNewPortalItemData LobbyActionsItem(const TCHAR* Guid, const TCHAR* Name)
	{
		FVornicNewPortalItemData Item;
		Item.Guid = Guid;
		Item.Name = Name;
		return Item;
	}

	class CollabLobbyActions : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Root = MakeRoot();
			ASSERT_NE(Root, nullptr);
			Lobby = Root->CollabLobby;
			ASSERT_NE(Lobby, nullptr);
			Lobby->EnsureLayoutBuilt();
			Lobby->OnLobbyEvent.AddLambda([this](const FString& Name, const FString& Payload) { Events.Add(Name + TEXT("=") + Payload); });
		}

		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopCollabLobby* Lobby = nullptr;
		TArray<FString> Events;
	};
}

TEST_F(CollabLobbyActions, HeaderDockAndPickerRaiseTheirActions)
{
	Lobby->Open(LobbyActionsItem(TEXT("g-1"), TEXT("Turbine")));
	Events.Reset();
	Lobby->PressHelp();
	Lobby->RequestEnd();
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.Help="), TEXT("Collab.RequestEnd=")}));

	// Minimised, the dock stands in for the card; maximised, the card is back.
	UWidget* Card = Lobby->DialogFrame->GetContent();
	Lobby->SetMinimized(true);
	EXPECT_EQ(Lobby->DialogFrame->GetContent(), Lobby->DockPanel);
	Lobby->SetMinimized(false);
	EXPECT_EQ(Lobby->DialogFrame->GetContent(), Card);
	EXPECT_EQ(Events.Last(), TEXT("Collab.Minimized=0"));

	// The picker opens and closes; picking (even the current model) reports the guid and closes it.
	Lobby->SetPickerModels({LobbyActionsItem(TEXT("g-1"), TEXT("Turbine")), LobbyActionsItem(TEXT("g-2"), TEXT("Bridge"))});
	EXPECT_EQ(Lobby->PickerGuids, TArray<FString>({TEXT("g-1"), TEXT("g-2")}));
	Lobby->TogglePicker();
	EXPECT_TRUE(Lobby->bPickerOpen);
	EXPECT_EQ(Lobby->PickerPanel->GetVisibility(), ESlateVisibility::Visible);
	Lobby->TogglePicker();
	EXPECT_EQ(Lobby->PickerPanel->GetVisibility(), ESlateVisibility::Collapsed);
	for (const TCHAR* Guid : {TEXT("g-2"), TEXT("g-2")})
	{
		Lobby->TogglePicker();
		Events.Reset();
		Lobby->PickModel(Guid);
		EXPECT_EQ(Events, TArray<FString>({FString(TEXT("Collab.ModelChanged=")) + Guid}));
		EXPECT_FALSE(Lobby->bPickerOpen);
		EXPECT_EQ(Lobby->CurrentModel.Name, TEXT("Bridge"));
	}
	// A guid the picker does not offer changes nothing.
	Events.Reset();
	Lobby->PickModel(TEXT("g-9"));
	EXPECT_TRUE(Events.IsEmpty());
	EXPECT_EQ(Lobby->CurrentModel.Guid, TEXT("g-2"));
}

TEST_F(CollabLobbyActions, LinkAudioAndChat)
{
	// Before the session's link arrives the default address is offered.
	EXPECT_FALSE(Lobby->InviteLink.IsEmpty());
	EXPECT_EQ(Lobby->InviteLink, UVornicNewPortalDesktopCollabLobby::DefaultSessionLink());

	FVornicNewPortalAudioDevice Mic;
	Mic.Id = TEXT("mic-2");
	Mic.Name = TEXT("Headset");
	FVornicNewPortalAudioDevice Speaker;
	Speaker.Id = TEXT("out-1");
	Speaker.Name = TEXT("Speakers");
	Speaker.bSelected = true;
	Lobby->SetAudioDevices({Mic}, {Speaker});
	Lobby->ToggleAudioMenu();
	EXPECT_EQ(Lobby->AudioMenuPanel->GetVisibility(), ESlateVisibility::Visible);
	Lobby->ChooseAudioDevice(true, TEXT("mic-2"));
	Lobby->ChooseAudioDevice(false, TEXT("out-1"));
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.AudioInput=mic-2"), TEXT("Collab.AudioOutput=out-1")}));
	EXPECT_TRUE(Lobby->bAudioMenuOpen);
	Lobby->ToggleAudioMenu();
	EXPECT_EQ(Lobby->AudioMenuPanel->GetVisibility(), ESlateVisibility::Collapsed);

	// Sending trims and empties the input; only spaces send nothing.
	Events.Reset();
	Lobby->ChatInput->SetText(FText::FromString(TEXT("   ")));
	Lobby->SendChatMessage();
	EXPECT_TRUE(Events.IsEmpty());
	Lobby->ChatInput->SetText(FText::FromString(TEXT(" ready? ")));
	Lobby->SendChatMessage();
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.ChatSend=ready?")}));
	EXPECT_TRUE(Lobby->ChatInput->GetText().IsEmpty());

	// Holding a message copies exactly its text.
	FVornicNewPortalChatMessage One;
	One.Text = TEXT("first");
	FVornicNewPortalChatMessage Two;
	Two.Text = TEXT("second | line");
	Lobby->SetChatMessages({One, Two});
	EXPECT_EQ(Lobby->BuiltChatLines, TArray<FString>({TEXT("first"), TEXT("second | line")}));
	Events.Reset();
	UVornicNewPortalLongPress* Hold = Cast<UVornicNewPortalLongPress>(Lobby->ChatRowsBox->GetChildAt(1));
	ASSERT_NE(Hold, nullptr);
	Hold->OnLongPress.Broadcast();
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.CopyMessage=second | line")}));
}

TEST_F(CollabLobbyActions, MixedRealityAvatarAndStartMode)
{
	Lobby->Open(LobbyActionsItem(TEXT("g-1"), TEXT("Turbine")));
	Lobby->SetStartEnabled(true);
	// Mixed reality: the avatar row shows and can be hidden; leaving it unticks and tells.
	Lobby->ChooseMixedReality(true);
	EXPECT_EQ(Lobby->HideAvatarRow->GetVisibility(), ESlateVisibility::Visible);
	Lobby->SetHideAvatar(true);
	Events.Reset();
	Lobby->ChooseMixedReality(true);
	EXPECT_TRUE(Events.IsEmpty());
	// Start reports mixed reality first, even with VR chosen too.
	Lobby->ChooseVRMode(true);
	Events.Reset();
	Lobby->PressStart();
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.Start=mr")}));
	Events.Reset();
	Lobby->ChooseMixedReality(false);
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.HideAvatar=0"), TEXT("Collab.Mode=vr")}));
	EXPECT_FALSE(Lobby->bHideAvatar);
	EXPECT_EQ(Lobby->HideAvatarRow->GetVisibility(), ESlateVisibility::Collapsed);
	// The segment already chosen raises nothing.
	Events.Reset();
	Lobby->ChooseVRMode(true);
	EXPECT_TRUE(Events.IsEmpty());
}

TEST_F(CollabLobbyActions, LanguageHeadersOpenCloseAndSwitchLists)
{
	Lobby->SetLanguages({TEXT("en-US"), TEXT("de-DE")}, {TEXT("en-US"), TEXT("fr-FR")}, FString(), FString(), false);
	Lobby->RebuildLanguageLists();
	Lobby->ToggleLanguageList(1);
	EXPECT_EQ(Lobby->OpenLanguageList, 1);
	EXPECT_EQ(Lobby->ListedLanguageCodes, TArray<FString>({TEXT("en-US"), TEXT("de-DE")}));
	Lobby->ToggleLanguageList(1);
	EXPECT_EQ(Lobby->OpenLanguageList, 0);
	EXPECT_TRUE(Lobby->ListedLanguageCodes.IsEmpty());

	// The other header switches lists and empties the search.
	Lobby->ToggleLanguageList(1);
	Lobby->LanguageSearch = TEXT("de");
	Lobby->RebuildLanguageLists();
	EXPECT_EQ(Lobby->ListedLanguageCodes, TArray<FString>({TEXT("de-DE")}));
	Lobby->ToggleLanguageList(2);
	EXPECT_EQ(Lobby->OpenLanguageList, 2);
	EXPECT_TRUE(Lobby->LanguageSearch.IsEmpty());
	EXPECT_EQ(Lobby->ListedLanguageCodes, TArray<FString>({TEXT("en-US"), TEXT("fr-FR")}));

	// A row stores the code, closes the list and reports it.
	Events.Reset();
	Lobby->ChooseLanguage(2, TEXT("fr-FR"));
	Lobby->ChooseLanguage(1, TEXT("de-DE"));
	EXPECT_EQ(Events, TArray<FString>({TEXT("Collab.LangVoice=fr-FR"), TEXT("Collab.LangWritten=de-DE")}));
	EXPECT_EQ(Lobby->VoiceLanguage, TEXT("fr-FR"));
	EXPECT_EQ(Lobby->WrittenLanguage, TEXT("de-DE"));
	EXPECT_EQ(Lobby->OpenLanguageList, 0);
}
