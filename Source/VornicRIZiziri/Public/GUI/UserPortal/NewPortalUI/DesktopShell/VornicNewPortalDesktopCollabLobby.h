// The collaboration lobby: the model, participants, chat, invitation link, languages and audio of a collaboration session before and while it runs.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalCollabParticipantRow.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopCollabLobby.generated.h"

class UTextBlock;
class UTexture2D;
class UButton;
class UEditableTextBox;
class UHorizontalBox;
class UVerticalBox;
class UWidgetSwitcher;
class UVornicNewPortalToggle;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicLobbyEvent, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopCollabLobby : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open(const FVornicNewPortalItemData& Item);
	void Close() override;
	void SetModel(const FVornicNewPortalItemData& Item);
	// Rows are rebuilt only when their shown data changed; a change of who speaks only recolours.
	void SetParticipants(const TArray<FVornicNewPortalCollabParticipant>& List);
	void SetChatMessages(const TArray<FVornicNewPortalChatMessage>& List)
	{
		ChatMessages = List;
		RebuildChat();
	}
	void SetInviteLink(const FString& Text) { InviteLink = Text; }
	// Host-only controls show for the host and collapse for a guest; rows offer removal to the host.
	void SetIsHost(bool bHost);
	void SetVRAvailable(bool bAvailable);
	void SetLaunchMode(bool bVR, bool bMR);
	void SetStartEnabled(bool bEnabled);
	void SetVersionBlocked(bool bBlocked);
	void SetParticipantLimit(int32 Limit);
	void SetLanguages(const TArray<FString>& Written, const TArray<FString>& Voice, const FString& WrittenChoice, const FString& VoiceChoice, bool bFlag)
	{
		WrittenOptions = Written;
		VoiceOptions = Voice;
		WrittenLanguage = WrittenChoice;
		VoiceLanguage = VoiceChoice;
		bLanguageFlag = bFlag;
		RefreshStartButton();
	}
	void SetAudioDevices(const TArray<FVornicNewPortalAudioDevice>& Inputs, const TArray<FVornicNewPortalAudioDevice>& Outputs)
	{
		AudioInputs = Inputs;
		AudioOutputs = Outputs;
		RebuildAudioMenu();
	}
	void SetAudioToggles(bool bMicrophone, bool bSpeaker) { bMicrophoneOn = bMicrophone; bSpeakerOn = bSpeaker; }
	void SetDockRightOffset(float Offset) { DockRightOffset = Offset; }
	void SetServerStatus(const FString& Text, const FLinearColor& Colour, int32 MemoryPercent);
	void SetPickerModels(const TArray<FVornicNewPortalItemData>& Items)
	{
		PickerModels = Items;
		RebuildPicker();
	}
	void SetMinimized(bool bMinimize);

	// --- What the controls do ---
	// Header help ("Collab.Help") and the header's or the dock's leave ("Collab.RequestEnd").
	void PressHelp();
	void RequestEnd();
	// The model picker: opens or closes it; a row makes its item the model ("Collab.ModelChanged").
	void TogglePicker();
	void ClosePicker();
	void PickModel(const FString& Guid);
	// The audio menu: opens or closes it; a row asks for that device ("Collab.AudioInput"/"Output").
	void ToggleAudioMenu();
	void ChooseAudioDevice(bool bInput, const FString& DeviceId);
	// Sends the trimmed chat input ("Collab.ChatSend") and empties it; nothing for an empty text.
	void SendChatMessage();
	// Mixed reality on or off in the VR shell; leaving it unticks the hidden avatar.
	void ChooseMixedReality(bool bMR);
	void SetHideAvatar(bool bHide);
	// The language lists: 1 written, 2 voice command. A header opens its list or closes it when open.
	void ToggleLanguageList(uint8 List);
	void ChooseLanguage(uint8 List, const FString& Code);
	// The narrow lobby's tabs: 0 participants, 1 chat.
	void SelectCompactTab(int32 Tab);
	// The link offered before the session's own arrives (setting "DefaultSessionLink").
	static FString DefaultSessionLink();
	void RebuildPicker();
	void RebuildAudioMenu();
	void RebuildChat();
	void RebuildLanguageLists();

	// "mr", "vr" or "desktop".
	FString ModeString() const;
	// A click on a join-mode segment (VR on or off); a disabled or selected segment does nothing.
	void ChooseVRMode(bool bVR);
	// Drops an unavailable VR choice, rebuilds the segments and, while open, raises "Collab.Mode".
	void RebuildModeSegments();
	// Enables the start button and names why it is not.
	void RefreshStartButton();
	// The start button's click: "Collab.Start" with the mode, when the button is enabled.
	void PressStart();
	void ToggleMic();
	void ToggleSpeaker();
	bool IsStartButtonEnabled() const;
	FString GetStartTooltip() const { return StartTooltip; }

	FVornicLobbyEvent OnLobbyEvent;
	FVornicDialogEvent OnInvite;
	bool bCompactLayout = false;
	bool bCollapsed = false;
	TFunction<bool()> IsCovered;
	FVornicNewPortalItemData CurrentModel;
	TArray<FVornicNewPortalCollabParticipant> Participants;
	TArray<FVornicNewPortalCollabParticipant> BuiltParticipants;
	bool bBuiltAsHost = false;
	// How often the participant rows were made anew.
	int32 ParticipantBuilds = 0;
	TArray<FVornicNewPortalChatMessage> ChatMessages;
	TArray<FVornicNewPortalItemData> PickerModels;
	FString InviteLink = DefaultSessionLink();
	bool bPickerOpen = false;
	bool bAudioMenuOpen = false;
	bool bHideAvatar = false;
	// 0 none, 1 written, 2 voice command.
	uint8 OpenLanguageList = 0;
	FString LanguageSearch;
	int32 CompactTab = 0;
	// What the last rebuilds listed: picker guids, language codes of the open list, chat lines.
	TArray<FString> PickerGuids;
	TArray<FString> ListedLanguageCodes;
	TArray<FString> BuiltChatLines;
	bool bOpen = false;
	bool bIsHost = true;
	bool bVRMode = false;
	bool bMixedReality = false;
	bool bVRAvailable = true;
	bool bStartEnabled = false;
	bool bVersionBlocked = false;
	bool bMinimized = false;
	int32 ParticipantLimit = 16;
	TArray<FString> WrittenOptions;
	TArray<FString> VoiceOptions;
	FString WrittenLanguage;
	FString VoiceLanguage;
	bool bLanguageFlag = false;
	TArray<FVornicNewPortalAudioDevice> AudioInputs;
	TArray<FVornicNewPortalAudioDevice> AudioOutputs;
	bool bMicrophoneOn = true;
	bool bSpeakerOn = true;
	float DockRightOffset = 84.f;
	FString ServerStatusText;
	FString ServerMemoryTooltip;
	FLinearColor ServerStatusColour = FLinearColor::White;
	FString StartTooltip;

	UPROPERTY(Transient)
	UVerticalBox* ParticipantsBox = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* ModeSegmentsBox = nullptr;
	UPROPERTY(Transient)
	UButton* DesktopSegment = nullptr;
	UPROPERTY(Transient)
	UButton* VRSegment = nullptr;
	UPROPERTY(Transient)
	UButton* StartSessionButton = nullptr;
	UPROPERTY(Transient)
	UButton* InvitePeopleButton = nullptr;
	UPROPERTY(Transient)
	UButton* CopyLinkButton = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ParticipantCountText = nullptr;
	UPROPERTY(Transient)
	TArray<UVornicNewPortalCollabParticipantRow*> ParticipantRows;
	UPROPERTY(Transient)
	UVerticalBox* PickerPanel = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* PickerRowsBox = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* AudioMenuPanel = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ChatRowsBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* ChatInput = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* LanguageBox = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* HideAvatarRow = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* HideAvatarToggle = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* CompactSwitcher = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* CompactTabsBox = nullptr;
	// Shown in place of the panel while it is minimised.
	UPROPERTY(Transient)
	UWidget* DockPanel = nullptr;
	// The card's own content while the dock stands in for it.
	UPROPERTY(Transient)
	UWidget* FrameContent = nullptr;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 420.f; }
	bool IsDrawer() const override { return true; }
	void BuildContent() override;

private:
	void BuildActionControls();
	void ApplyVRShellHideAvatar();
	void RebuildCompactTabs();
	void RebuildParticipants();
	void Raise(const FString& Name, const FString& Payload) { OnLobbyEvent.Broadcast(Name, Payload); }
};
