// The notes tool panel of the scene UI shell: it keeps the rows the notes controller hands it and the
// view state of the tool (scope, grouping, search, open note, expanded thread, pin focus), and raises
// events that the controller handles. It never edits notes itself.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/Tools/VornicSceneUITypes.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUINotesPanel.generated.h"

DECLARE_MULTICAST_DELEGATE(FVornicNotesPanelEvent);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNotesPanelKeyEvent, const FString&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicNotesPanelKeyTextEvent, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicNotesPanelKeyIndexEvent, const FString&, int32);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNotesPanelScopeEvent, EVornicSceneUINoteScope);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNotesPanelGroupingEvent, EVornicSceneUINoteGrouping);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUINotesPanel : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FString PanelTitle() const;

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
	void ExpandThread(const FString& Key) { ExpandedThreadId = Key; }
	// The progress text of a playing recording; empty shows its own duration again.
	void SetRecordingProgress(const FString& Key, const FString& RecordingId, const FString& Text);
	// The user picks a scope: the grouping is kept valid for it and OnScopeChanged raised.
	void PickScope(EVornicSceneUINoteScope InScope);

	const FVornicSceneUINote* FindRow(const FString& Key) const;
	// Text shown for a recording row: its progress while it plays, else its duration.
	FString RecordingText(const FString& Key, const FString& RecordingId) const;

	UPROPERTY()
	TArray<FVornicSceneUINote> Notes;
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
	// "note key/recording id" to the progress text shown while it plays.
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

private:
	void KeepGroupingValid();
};
