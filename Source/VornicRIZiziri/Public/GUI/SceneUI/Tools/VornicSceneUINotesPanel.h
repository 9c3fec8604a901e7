// The notes tool panel of the scene UI shell: it keeps the rows the notes controller hands it and the
// view state of the tool (scope, grouping, search, open note, expanded thread, pin focus), and raises
// events that the controller handles. It never edits notes itself. Two pages: the list (cards grouped
// and sorted, each unfolding its reply thread) and the open note.
#pragma once

#include "CoreMinimal.h"
#include "Components/TextBlock.h"
#include "GUI/SceneUI/Tools/VornicSceneUIToolTypes.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "Types/SlateEnums.h"
#include "VornicSceneUINotesPanel.generated.h"

class UEditableTextBox;
class UMultiLineEditableTextBox;
class UTexture2D;
class UVerticalBox;
class UVornicNewPortalSelect;
class UWidgetSwitcher;

DECLARE_MULTICAST_DELEGATE(FVornicNotesPanelEvent);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNotesPanelKeyEvent, const FString&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicNotesPanelKeyTextEvent, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicNotesPanelKeyIndexEvent, const FString&, int32);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNotesPanelScopeEvent, EVornicSceneUINoteScope);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNotesPanelGroupingEvent, EVornicSceneUINoteGrouping);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUINotesPanel : public UVornicSceneUIPanelBase
{
	GENERATED_BODY()

public:
	FString PanelTitle() const override;

	// Replaces the rows; an open note that is no longer among them is closed (OnNoteClosed).
	void SetNotes(const TArray<FVornicSceneUINote>& InNotes);
	void SetDevices(const TArray<FString>& InDevices) { Devices = InDevices; }
	void SetSignedIn(bool bInSignedIn, const FString& Reason);
	// Others no longer allowed while the scope is everyone's: back to the user's own notes, without
	// raising OnScopeChanged.
	void SetOthersAllowed(bool bAllowed, const FString& Reason);
	void SetHasCards(bool bInHasCards);
	// Opens the note's page (raising OnNoteOpened when it is another note); an empty key returns to
	// the list (raising OnNoteClosed when a note was open).
	void OpenCompose(const FString& Key);
	// Unfolds that note's thread in the list (folding any other).
	void ExpandThread(const FString& Key);
	// The progress text of a playing recording's row on screen; empty shows its own duration again.
	void SetRecordingProgress(const FString& Key, const FString& RecordingId, const FString& Text);
	// The user picks a scope: the grouping is kept valid for it, the list rebuilt and OnScopeChanged raised.
	void PickScope(EVornicSceneUINoteScope InScope);
	// The user picks a grouping: the list is rebuilt and OnGroupingChanged raised.
	void PickGrouping(EVornicSceneUINoteGrouping InGrouping);
	// A people group's eye: shows only that author's pins, or everyone's again.
	void TogglePinFocus(const FString& Who);
	// The thread toggle of a card: unfolds it, or folds it when it was unfolded.
	void ToggleThread(const FString& Key);
	// The Reply button of a thread.
	void StartReply(const FString& Key);

	void RebuildListView();
	void RebuildOpenView();
	// A few notes for the shell's preview.
	void FillDemoNotes();

	UFUNCTION()
	void HandleSearchChanged(const FText& NewText);
	// The open note's fields: every commit counts, for whichever note is open at that moment.
	UFUNCTION()
	void HandleTitleCommitted(const FText& Text, ETextCommit::Type CommitType);
	UFUNCTION()
	void HandleDescriptionCommitted(const FText& Text, ETextCommit::Type CommitType);
	void HandleDeviceIndexSelected(int32 Index);
	UFUNCTION()
	void HandleRecordClicked();

	const FVornicSceneUINote* FindRow(const FString& Key) const;
	// Text shown for a recording row: its progress while it plays, else its duration.
	FString RecordingText(const FString& Key, const FString& RecordingId) const;

	// The list's rules.
	bool Matches(const FVornicSceneUINote& Note) const;
	void GatherVisible(TArray<const FVornicSceneUINote*>& Out) const;
	FString GroupOf(const FVornicSceneUINote& Note) const;
	// What a note holds, as glyphs: words, recordings, photos, drawing, replies.
	static FString GlyphsOf(const FVornicSceneUINote& Note);

	// Builders of the list page and its cards.
	UWidget* BuildSegmentedGroup(const TArray<FString>& Keys, const TArray<FString>& Labels, const FString& CurrentKey,
		TFunction<void(const FString&)> OnPick, const FString& DisabledKey, const FString& DisabledTooltip);
	UWidget* BuildChipGroup(const FString& Title, const TArray<FString>& Keys, const TArray<FString>& Labels, const FString& CurrentKey,
		TFunction<void(const FString&)> OnPick, const FString& DisabledKey, const FString& DisabledTooltip);
	UWidget* BuildNoteRow(const FVornicSceneUINote& Note);
	UWidget* BuildRequiredTag(int32 FontSize);
	// Text followed, for a required note, by the Required tag Gap after it. Placed at the start of its
	// line (HAlign_Left) the pair stays inside the line: the text gives way (shrinking, then an
	// ellipsis) rather than the tag running over what follows the line.
	UHorizontalBox* BuildTaggedLine(UTextBlock* Text, bool bRequired, int32 TagFontSize, float Gap);
	void BuildThread(const FVornicSceneUINote& Note, UVerticalBox* Box);
	UWidget* BuildRecordingRow(const FString& NoteId, const FVornicSceneUINoteRecording& Recording, bool bDeletable);
	UWidget* BuildPhotoStrip(const FString& NoteId, const TArray<UTexture2D*>& Photos, bool bRemovable, float TileWidth, float TileHeight);
	// The open page: the user's own note is edited, anyone else's read.
	void BuildComposeSurface(const FVornicSceneUINote& Note);
	void BuildReadSurface(const FVornicSceneUINote& Note);
	UWidget* BuildPromptPlate(const FVornicSceneUINote& Note);
	UWidget* BuildMediaPendingLine();

	UPROPERTY()
	TArray<FVornicSceneUINote> Notes;
	UPROPERTY(Transient)
	UWidgetSwitcher* Views = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ListHost = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ComposeHost = nullptr;
	UPROPERTY(Transient)
	UMultiLineEditableTextBox* DescriptionBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* TitleBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* SearchBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalSelect* DeviceCombo = nullptr;
	// "note id/recording id" (lower case) to the duration text of the row last built for it.
	UPROPERTY(Transient)
	TMap<FString, UTextBlock*> RecordingDurationTexts;
	TArray<FString> Devices;
	FString OpenNoteId;
	FString BackNoteId;
	FString SearchText;
	EVornicSceneUINoteScope Scope = EVornicSceneUINoteScope::Mine;
	EVornicSceneUINoteGrouping Grouping = EVornicSceneUINoteGrouping::Time;
	bool bHasCards = true;
	bool bSignedIn = true;
	FString SignedOutReason;
	bool bOthersAllowed = false;
	FString OthersReason;
	FString PinFocus;
	FString ExpandedThreadId;
	// The note whose compose surface was built last: a rebuild of the same note keeps what is typed.
	FString ComposeBuiltId;
	// Same keys: the duration each of those rows was built with.
	TMap<FString, FString> RecordingDurations;
	// Same keys: the progress last written while a recording plays.
	TMap<FString, FString> RecordingProgress;

	FVornicNotesPanelEvent OnCreateNote;
	FVornicNotesPanelKeyEvent OnSaveNote;
	FVornicNotesPanelKeyEvent OnTakeSnapshot;
	FVornicNotesPanelKeyIndexEvent OnRemoveSnapshot;
	FVornicNotesPanelKeyEvent OnViewNote;
	FVornicNotesPanelKeyEvent OnNoteOpened;
	FVornicNotesPanelEvent OnNoteClosed;
	FVornicNotesPanelKeyEvent OnDeleteNote;
	FVornicNotesPanelKeyTextEvent OnNoteTitle;
	FVornicNotesPanelKeyTextEvent OnNoteDescription;
	FVornicNotesPanelKeyTextEvent OnNoteDevice;
	FVornicNotesPanelKeyEvent OnNoteRecordToggled;
	FVornicNotesPanelKeyTextEvent OnDeleteRecording;
	FVornicNotesPanelKeyTextEvent OnPlayRecording;
	FVornicNotesPanelKeyEvent OnReplyStarted;
	FVornicNotesPanelKeyEvent OnNoteDrawToggled;
	FVornicNotesPanelScopeEvent OnScopeChanged;
	FVornicNotesPanelGroupingEvent OnGroupingChanged;
	FVornicNotesPanelKeyEvent OnPinFocusChanged;

protected:
	void BuildPanelContent(UVerticalBox* Body) override;

private:
	void KeepGroupingValid();
	UWidget* BuildGroupHeader(const FString& Key, float Gap);
	UWidget* BuildBackButton(TFunction<void()> OnBack);
};
