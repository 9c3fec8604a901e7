// The preview portal's collaboration lobby on sample data: a model, three people (one speaking), a
// short chat with a system line, the server line, languages and audio devices. Optional words open
// the model picker ("picker"), the audio menu ("audio") or the written-language list ("languages").
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "HAL/IConsoleManager.h"
#include "Misc/DateTime.h"

namespace VornicCollabLobbyPreview
{
	// The state text is derived from the host flag, so a sample person reads "Host" or "Ready" and
	// the two cannot disagree.
	FVornicNewPortalCollabParticipant PreviewPerson(const TCHAR* Id, const TCHAR* Name, bool bHost, bool bSpeaking, const FLinearColor& Colour)
	{
		FVornicNewPortalCollabParticipant Person;
		Person.Id = Id;
		Person.Name = Name;
		Person.bIsHost = bHost;
		Person.bSpeaking = bSpeaking;
		Person.State = bHost ? TEXT("Host") : TEXT("Ready");
		Person.AvatarColor = Colour;
		return Person;
	}

	// MinutesAgo is counted back from the moment the command runs, so the sample chat looks recent
	// whenever it is opened. For a system line it is ignored and Time keeps its default value.
	FVornicNewPortalChatMessage PreviewLine(const TCHAR* Text, const TCHAR* Sender, bool bMine, bool bHost, bool bSystem, int32 MinutesAgo)
	{
		FVornicNewPortalChatMessage Message;
		Message.Text = Text;
		Message.SenderName = Sender;
		Message.bMine = bMine;
		Message.bFromHost = bHost;
		Message.bSystem = bSystem;
		if (!bSystem)
		{
			Message.Time = FDateTime::Now() - FTimespan::FromMinutes(double(MinutesAgo));
		}
		return Message;
	}

	FVornicNewPortalLanguageOption PreviewLanguage(const TCHAR* Code, const TCHAR* Label)
	{
		return FVornicNewPortalLanguageOption{Code, Label};
	}

	// Finds the active portal root, opens its lobby and pushes sample data through the lobby's own
	// setters, then opens the menus named in the arguments.
	void OpenPreviewLobby(const TArray<FString>& Args, UWorld* World)
	{
		(void)World;
		UVornicNewPortalDesktopRoot* Root = UVornicNewPortalDesktopRoot::GetActivePortalRoot();
		// Does nothing unless a portal is active, has a lobby and runs on preview data, so the
		// sample people and chat cannot land in a portal showing real data.
		if (!Root || !Root->bPreviewData || !Root->CollabLobby)
		{
			return;
		}
		// The preview's start-up modal would cover the lobby.
		if (Root->UpdatesModal)
		{
			Root->UpdatesModal->SetVisibility(ESlateVisibility::Collapsed);
		}
		FVornicNewPortalItemData Model;
		Model.Guid = TEXT("preview-turbine");
		Model.Name = TEXT("Wind Turbine Assembly");
		Model.Author = TEXT("Ada Brooks");
		FVornicNewPortalItemData Bridge;
		Bridge.Guid = TEXT("preview-bridge");
		Bridge.Name = TEXT("Harbour Bridge Deck");
		// The bridge gets a meta line and no author, while the turbine has an author, so the two
		// picker rows show both forms of the second line: "by Ada Brooks" and "Updated 2 days
		// ago".
		Bridge.MetaLine = TEXT("Updated 2 days ago");
		Root->OpenCollabLobby(Model);
		UVornicNewPortalDesktopCollabLobby* Lobby = Root->CollabLobby;
		Lobby->SetPickerModels({Model, Bridge});
		// The people cover the different looks: one host, one guest who is speaking and one who is
		// quiet. The chat lines run from oldest to newest, at 6, 5 and 2 minutes ago, after a
		// system line without a sender.
		Root->SetCollaborationData({PreviewPerson(TEXT("u-1"), TEXT("Ada Brooks"), true, false, FLinearColor(0.35f, 0.55f, 1.f)),
										PreviewPerson(TEXT("u-2"), TEXT("Ben Okafor"), false, true, FLinearColor(0.95f, 0.6f, 0.25f)),
										PreviewPerson(TEXT("u-3"), TEXT("Chen Wei"), false, false, FLinearColor(0.4f, 0.85f, 0.55f))},
			{PreviewLine(TEXT("Ben Okafor joined the lobby"), TEXT(""), false, false, true, 0),
				PreviewLine(TEXT("Morning! Shall we walk through the nacelle first?"), TEXT("Ben Okafor"), false, false, false, 6),
				PreviewLine(TEXT("Yes, then the tower sections."), TEXT("Ada Brooks"), true, true, false, 5),
				PreviewLine(TEXT("I'll join from the headset in a minute."), TEXT("Chen Wei"), false, false, false, 2)},
			TEXT("https://portal.vornic.com/join-session/preview"));
		Lobby->SetServerStatus(TEXT("Ready \u00B7 eu-west"), FVornicNewPortalStyle::Green(), 42);
		// The selected code "en-US" is present in both lists, so each can be resolved to the label
		// "English".
		Lobby->SetLanguages({PreviewLanguage(TEXT("en-US"), TEXT("English")), PreviewLanguage(TEXT("de-DE"), TEXT("German"))},
			{PreviewLanguage(TEXT("en-US"), TEXT("English")), PreviewLanguage(TEXT("fr-FR"), TEXT("French"))}, TEXT("en-US"), TEXT("en-US"), false);
		FVornicNewPortalAudioDevice Mic;
		Mic.Id = TEXT("mic-1");
		Mic.Name = TEXT("Headset Microphone");
		Mic.bSelected = true;
		FVornicNewPortalAudioDevice Speakers;
		Speakers.Id = TEXT("out-1");
		Speakers.Name = TEXT("Desk Speakers");
		Speakers.bSelected = true;
		FVornicNewPortalAudioDevice Phones;
		Phones.Id = TEXT("out-2");
		Phones.Name = TEXT("Headphones");
		// One microphone and two outputs, with just the first output marked, so the menu shows a
		// selected and an unselected row side by side.
		Lobby->SetAudioDevices({Mic}, {Speakers, Phones});
		Lobby->SetStartEnabled(true);
		// Words are matched without regard to case, can be combined and are otherwise ignored.
		// Each one toggles, so "picker picker" opens the model picker and closes it again.
		for (const FString& Arg : Args)
		{
			if (Arg.Equals(TEXT("picker"), ESearchCase::IgnoreCase))
			{
				Lobby->TogglePicker();
			}
			else if (Arg.Equals(TEXT("audio"), ESearchCase::IgnoreCase))
			{
				Lobby->ToggleAudioMenu();
			}
			else if (Arg.Equals(TEXT("languages"), ESearchCase::IgnoreCase))
			{
				Lobby->ToggleLanguageMenu(2);
			}
		}
	}

	// Constructing this static object registers the console command and destroying it removes the
	// command, so no other code has to call anything here.
	FAutoConsoleCommandWithWorldAndArgs GCollabLobbyPreview(TEXT("Vornic.NewPortalUI.CollabLobby"),
		TEXT("Open the preview portal's collaboration lobby on sample data [picker] [audio] [languages]."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&OpenPreviewLobby));
}
