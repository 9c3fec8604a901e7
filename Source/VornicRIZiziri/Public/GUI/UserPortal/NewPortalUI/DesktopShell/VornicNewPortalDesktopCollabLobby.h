// The collaboration lobby: the model, participants, chat, invitation link, languages and audio of a
// collaboration session before it starts, as a centred card on the desktop or a full-screen page in
// the compact shell, and the small dock that stands in for it while minimised. The lobby holds no
// collaboration logic: what the user does leaves as an event on OnPortalEvent, and the controller
// answers through the setters.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalCollabParticipantRow.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopCollabLobby.generated.h"

class UBorder;
class UButton;
class UEditableTextBox;
class UHorizontalBox;
class UImage;
class UOverlaySlot;
class UScrollBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;
class UWidgetSwitcher;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalToggle;
class UVornicNewPortalIconButton;
class UVornicNewPortalTextButton;
enum class EVornicNewPortalTextButtonVariant : uint8;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicLobbyEvent, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE(FVornicLobbyInviteEvent);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopCollabLobby : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// --- What the root calls ---
	void Open(const FVornicNewPortalItemData& Item);
	void Close();
	// A minimised lobby counts as open.
	bool IsOpen() const { return GetVisibility() != ESlateVisibility::Collapsed; }
	void SetModel(const FVornicNewPortalItemData& Item);
	void SetPickerModels(const TArray<FVornicNewPortalItemData>& Items);
	// Rows are rebuilt only when their shown data changed; a change of who speaks only recolours.
	void SetParticipants(const TArray<FVornicNewPortalCollabParticipant>& List);
	void SetChatMessages(const TArray<FVornicNewPortalChatMessage>& List);
	void SetInviteLink(const FString& Link) { InviteLink = Link; }
	// Host-only controls show for the host and collapse for a guest; rows offer removal to the host.
	void SetIsHost(bool bHost);
	void SetVRAvailable(bool bAvailable);
	void SetLaunchMode(bool bVR, bool bMR);
	void SetStartEnabled(bool bEnabled);
	void SetVersionBlocked(bool bBlocked);
	void SetParticipantLimit(int32 Limit);
	// Nothing when all five equal the stored values (ignoring case); otherwise the drop-down closes.
	void SetLanguages(const TArray<FVornicNewPortalLanguageOption>& Written, const TArray<FVornicNewPortalLanguageOption>& Voice,
		const FString& SelectedWritten, const FString& SelectedVoice, bool bLoading);
	void SetAudioDevices(const TArray<FVornicNewPortalAudioDevice>& Inputs, const TArray<FVornicNewPortalAudioDevice>& Outputs);
	void SetAudioToggles(bool bMic, bool bSpeaker);
	void SetMinimized(bool bMinimize);
	void SetDockRightOffset(float Offset);
	// An empty text collapses the row; a memory percentage of 0 or more becomes its tooltip.
	void SetServerStatus(const FString& Text, const FLinearColor& Colour, int32 MemoryPercent);

	// --- What the controls do ---
	void PressHelp();
	void RequestEnd();
	// The change-model buttons: open or close the picker.
	void TogglePicker();
	void ClosePicker();
	// A picker row: its item becomes the model, the picker closes, "Collab.ModelChanged".
	void PickModel(const FString& Guid);
	void ToggleAudioMenu();
	void CloseAudioMenu();
	// A device row: asks for it; the marks move only when the controller pushes new lists.
	void ChooseAudioDevice(bool bInput, const FString& DeviceId);
	// Sends the trimmed chat input ("Collab.ChatSend") and empties it; nothing for an empty text.
	void SendChatMessage();
	// Join mode: a segment's click. In the VR shell the segments choose mixed reality.
	void ChooseVRMode(bool bVR);
	void ChooseMixedReality(bool bMR);
	void SetHideAvatar(bool bHide);
	// The language fields: 1 written, 2 voice command. A field opens its list or closes it when open.
	void ToggleLanguageMenu(int32 Menu);
	void CloseLanguageMenu();
	void ChooseLanguage(int32 Menu, const FString& Id);
	// The compact tabs: 0 participants, 1 chat.
	void SelectCompactTab(int32 Tab);
	void PressStart();
	UFUNCTION()
	void HandleMicClicked();
	UFUNCTION()
	void HandleSpeakerClicked();
	UFUNCTION()
	void HandleChatCommitted(const FText& Text, ETextCommit::Type CommitMethod);
	UFUNCTION()
	void HandlePickerSearchChanged(const FText& Text);
	UFUNCTION()
	void HandleLanguageSearchChanged(const FText& Text);
	UFUNCTION()
	void HandlePickerChipClicked() { TogglePicker(); }

	// --- Rebuilds of the regions filled from data ---
	void ApplyModelName();
	void RebuildParticipants();
	void RebuildChat();
	void RebuildCompactTabs();
	void RebuildPickerRows();
	void RebuildAudioMenu();
	void RebuildLanguages();
	void RebuildLanguageOptions();
	void RebuildModeSegments();
	void RefreshStartButton();
	void RefreshAudioButtons();

	// "mr", "vr" or "desktop".
	FString ModeString() const;
	bool IsStartButtonEnabled() const;
	FString GetStartTooltip() const { return StartTooltip; }
	// The link offered before the session's own arrives (setting "DefaultSessionLink").
	static FString DefaultSessionLink();
	// The bubble wrap width: the container's cached width less Reserve (300 below 60), at least 140.
	static float ChatBubbleWrapWidth(const UWidget* Container, float Reserve);
	// Labels of the option lists, found by identifier ignoring case; empty when not listed.
	static FString LanguageLabel(const TArray<FVornicNewPortalLanguageOption>& Options, const FString& Id);

	TFunction<bool()> IsCoveredByOverlay;
	FVornicLobbyEvent OnPortalEvent;
	FVornicLobbyInviteEvent OnInviteRequested;
	FVornicNewPortalItemData Model;
	TArray<FVornicNewPortalItemData> PickerModels;
	TArray<FVornicNewPortalCollabParticipant> Participants;
	TArray<FVornicNewPortalChatMessage> ChatMessages;
	TArray<FVornicNewPortalCollabParticipant> BuiltParticipants;
	bool bBuiltAsHost = false;
	TArray<FVornicNewPortalChatMessage> BuiltChat;
	float BuiltChatWidth = -1.f;
	FString PickerSignature;
	FString InviteLink = DefaultSessionLink();
	bool bMicOn = true;
	bool bSpeakerOn = true;
	bool bVRMode = false;
	bool bMixedReality = false;
	bool bHideAvatar = false;
	bool bVRAvailable = true;
	bool bOpen = false;
	bool bIsHost = true;
	int32 ParticipantLimit = 16;
	bool bMinimized = false;
	bool bPickerOpen = false;
	bool bAudioMenuOpen = false;
	// Set by the hosting root before the lobby is built: the full-screen compact layout.
	bool bCompactOverlays = false;
	int32 CompactTabIndex = 0;
	FString PickerSearch;
	TArray<FVornicNewPortalLanguageOption> WrittenLanguages;
	TArray<FVornicNewPortalLanguageOption> VoiceLanguages;
	FString SelectedWrittenLanguage;
	FString SelectedVoiceLanguage;
	bool bLanguagesLoading = false;
	// 0 none, 1 written, 2 voice command.
	int32 OpenLanguageMenu = 0;
	FString LanguageSearch;
	TArray<FVornicNewPortalAudioDevice> InputDevices;
	TArray<FVornicNewPortalAudioDevice> OutputDevices;
	float DockPulseTime = 0.f;
	// How often the participant rows and the chat rows were made anew.
	int32 ParticipantBuilds = 0;
	int32 ChatBuilds = 0;
	// The guids of the listed picker rows and the identifiers of the listed language options.
	TArray<FString> ListedPickerGuids;
	TArray<FString> ListedLanguageIds;

	UPROPERTY(Transient)
	UWidget* LobbyHost = nullptr;
	UPROPERTY(Transient)
	UBorder* CardFrame = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ModelNameText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ModelMetaText = nullptr;
	UPROPERTY(Transient)
	UImage* ModelThumbImage = nullptr;
	UPROPERTY(Transient)
	UWidget* ModelThumbGlyph = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* LanguagesBox = nullptr;
	UPROPERTY(Transient)
	UWidget* LanguageListPanel = nullptr;
	UPROPERTY(Transient)
	UWidget* LanguageListButton = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* LanguageOptionsBox = nullptr;
	UPROPERTY(Transient)
	UWidget* ChangeModelButton = nullptr;
	UPROPERTY(Transient)
	UWidget* PickerPanel = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* PickerRowsBox = nullptr;
	UPROPERTY(Transient)
	UWidget* AudioMenuPanel = nullptr;
	UPROPERTY(Transient)
	UWidget* AudioMenuButton = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* AudioMenuBox = nullptr;
	UPROPERTY(Transient)
	UScrollBox* ChatScroll = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ChatRowsBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* ChatInput = nullptr;
	UPROPERTY(Transient)
	UButton* MicButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* MicIcon = nullptr;
	UPROPERTY(Transient)
	UButton* SpeakerButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* SpeakerIcon = nullptr;
	UPROPERTY(Transient)
	UWidget* InvitePeopleButton = nullptr;
	UPROPERTY(Transient)
	UWidget* CopyLinkButton = nullptr;
	UPROPERTY(Transient)
	UWidget* StartSessionButton = nullptr;
	bool bStartEnabled = false;
	bool bVersionBlocked = false;
	UPROPERTY(Transient)
	UTextBlock* ParticipantCountText = nullptr;
	UPROPERTY(Transient)
	UWidget* ServerStatusRow = nullptr;
	UPROPERTY(Transient)
	UBorder* ServerStatusDot = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ServerStatusText = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ParticipantsBox = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* ModeSegmentsBox = nullptr;
	UPROPERTY(Transient)
	UBorder* ModeSegmentsFrame = nullptr;
	UPROPERTY(Transient)
	UWidget* HideAvatarRow = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* HideAvatarToggle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* HeaderSubtitleText = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* CompactTabsBox = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* CompactSwitcher = nullptr;
	float DockRightOffset = 24.f;
	UPROPERTY(Transient)
	UWidget* DockHost = nullptr;
	UPROPERTY(Transient)
	UOverlaySlot* DockOverlaySlot = nullptr;
	UPROPERTY(Transient)
	UBorder* DockDot = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DockTitleText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DockSubText = nullptr;
	UPROPERTY(Transient)
	UButton* DockMicButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* DockMicIcon = nullptr;
	UPROPERTY(Transient)
	UButton* DockSpeakerButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* DockSpeakerIcon = nullptr;
	UPROPERTY(Transient)
	TArray<UVornicNewPortalCollabParticipantRow*> ParticipantRows;
	// The search boxes of the picker and of the open language drop-down.
	UPROPERTY(Transient)
	UEditableTextBox* PickerSearchBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* LanguageSearchBox = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	FReply NativeOnPreviewMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	UWidget* BuildHeader();
	UWidget* BuildModelCard();
	UWidget* BuildParticipantsPanel();
	UWidget* BuildChatColumn();
	UWidget* BuildFooter();
	UWidget* BuildRightColumn();
	UWidget* BuildModelPickerPanel();
	UWidget* BuildAudioMenuPanel();
	UWidget* BuildDock();
	UButton* BuildAudioToggle(float Size, UButton*& OutButton, UVornicNewPortalGlyphIcon*& OutIcon);
	void ApplyVRShellHideAvatar();
	// The lobby's building blocks: a rule of alpha 0.06, an outlined (or primary) icon button, a
	// text button without glow, and the text inputs' look (no box, no padding, Text colour).
	UWidget* MakeLobbyRule(bool bVertical);
	UVornicNewPortalIconButton* MakeLobbyIconButton(const FName& Glyph, bool bPrimary, float Size, float GlyphSize, const FString& Tooltip);
	UVornicNewPortalTextButton* MakeLobbyTextButton(const FString& Label, EVornicNewPortalTextButtonVariant Variant, const FName& Glyph, float GlyphSize,
		int32 FontSize, const FMargin& Padding, float Radius, float Height);
	static void StyleLobbyInput(UEditableTextBox* Box, float Size);
	void AddLanguageSection(int32 Menu, const FString& Title, const FName& Glyph, const TArray<FVornicNewPortalLanguageOption>& Options,
		const FString& Selected);
	// A press at the screen position lies on the widget (by its cached geometry).
	static bool IsOnWidget(const UWidget* Widget, const FVector2D& ScreenPosition);
	void Raise(const FString& Name, const FString& Payload) { OnPortalEvent.Broadcast(Name, Payload); }

	FString StartTooltip;
};
