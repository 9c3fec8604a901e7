// The notes tool of the scene UI shell: keeps the notes of the run (drafts, reply drafts, the user's
// earlier notes and other participants' notes from the dashboard pool), answers the notes panel's
// events, reports notes to the run's dashboard session and pushes the whole state back into the panel
// as rows. Everything runs on the game thread; answers of the dashboard hold the controller weakly.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Actor.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIToolTypes.h"
#include "Tools/VornicNote.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUINotesController.generated.h"

class AVornicAudioCaprtueActor;
class AVornicDrawingActor;
class UVornicCaptureMode;
class UVornicSceneUICaptureOverlay;
class AVornicViewerGameState;
class UVornicData;
class UVornicDashboardSession;
class UVornicSceneUINotesPanel;
class UVornicSceneUIRootBase;
class UWorld;
struct FVornicDashboardNote;
struct FVornicDashboardPool;
struct FVornicFeedbackCard;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUINotesController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;

	// Rebuilds every row from the notes and pushes them, with the session state, into the panel.
	void RefreshNotes();
	UVornicNote* FindNote(const FString& Key) const;
	UVornicNote* NewDraft(const FString& CardName);
	UVornicNote* NewReplyDraft(UVornicNote* Parent);
	UVornicNote* FindParentOf(const UVornicNote* Note) const;
	void ShowCard(const FString& CardName);
	void NotifyNotesClosed();
	bool AreOthersAllowed(FString& OutReason) const;
	static void SplitStamp(const FString& Stamp, FString& OutDate, FString& OutTime);

	// Dashboard side.
	void OnDashboardReady();
	void FetchCards();
	void FetchPool();
	void AdoptPool(const FVornicDashboardPool& Pool);
	void ApplyReplies(UVornicNote* Note, const FVornicDashboardPool& Pool);
	bool GatherNote(UVornicNote* Note, FVornicDashboardNote& Record);
	// The strokes file: UTF-8 JSON {"v":1,"eid":..,"space":"world","units":"cm","strokes":[..]}.
	static TArray<uint8> StrokesJsonOf(const UVornicNote* Note);
	// Replaces the note's strokes with those of a strokes file; a file that does not read leaves
	// them as they are. Counts over the caps leave the strokes empty.
	static void StrokesFromJson(const TArray<uint8>& Bytes, UVornicNote* Note);

	// Media.
	void LoadMedia(UVornicNote* Note);
	// Raw sound wrapped in the 44-byte 16 kHz mono 16-bit container; a 16-bit PCM WAV as it is.
	static TArray<uint8> WavFromPcm(const TArray64<uint8>& Data);
	// The data chunk of a 16-bit integer PCM WAV, clipped to the bytes present.
	static bool PcmFromWav(const TArray<uint8>& Wav, TArray64<uint8>& OutData);
	// Whether the bytes are a WAV of 16-bit integer PCM samples (so they travel and play as they are).
	static bool IsPcm16Wav(const TArray<uint8>& Bytes);

	// Recordings.
	void RefreshAudioDevices();
	AVornicAudioCaprtueActor* GetAudioActor();
	void HandleNoteRecordToggled(const FString& Key);
	void HandleNoteRecordingDone(const TArray<uint8>& Bytes, bool bOk, int64 Id);
	void HandlePlayRecording(const FString& Key, const FString& RecordingId);
	void HandleDeleteRecording(const FString& Key, const FString& RecordingId);
	void SetPlayingRecording(const FString& Key, const FString& RecordingId);
	void HandleRecordingPlaybackFinished();
	void StartPlaybackTicker();
	void TickPlaybackProgress();

	// Panel events.
	void HandleCreateNote();
	void HandleSaveNote(const FString& Key);
	void HandleDeleteNote(const FString& Key);
	void HandleNoteTitle(const FString& Key, const FString& Text);
	void HandleNoteDescription(const FString& Key, const FString& Text);
	void HandleNoteDevice(const FString& Key, const FString& DeviceName);
	void HandleReplyStarted(const FString& Key);
	// Removes a photo; an uploaded one is deleted from the dashboard after the next good save.
	void HandleRemoveSnapshot(const FString& Key, int32 Index);
	void HandleScopeChanged(EVornicSceneUINoteScope InScope);
	void HandleGroupingChanged(EVornicSceneUINoteGrouping Grouping);
	void HandleNoteOpened(const FString& Key);
	void HandleNoteClosed();
	void HandleShellVisibilityChanged(bool bVisible);

	// Modal states this tool ends when it closes.
	void StopNoteDrawing(bool bRestoreMode);
	// Free drawing was picked in the shell: the drawing leaves its note (whose changed strokes still
	// need a save) and the note's strokes go from view; the character keeps the drawing mode.
	void DetachNoteDrawing() override;
	void LeaveCaptureMode(bool bRestoreShell);

	// Photos and capture mode.
	void HandleTakeSnapshot(const FString& Key);
	void EnterCaptureMode(const FString& Key);
	void HandleCaptureShot();
	// A 1024 x 512 picture of the scene from the user's view; null when it cannot be made.
	UTexture2D* CaptureScene(const UVornicNote* Note) const;

	// Pins, travel and drawing.
	void RefreshPins();
	void GetPinnedNotes(TArray<UVornicNote*>& Out) const;
	void HandlePinFocusChanged(const FString& Name);
	FLinearColor ToneFor(const FString& Name);
	void HandleViewNote(const FString& Key);
	void TravelToNote(UVornicNote* Note);
	void TickTravel();
	void FinishTravel();
	void HandleNoteDrawToggled(const FString& Key);
	AVornicDrawingActor* GetDrawingActor() const;
	// The drawing tool shows no note's strokes (nothing without the tool).
	void HideNoteStrokes();

	static constexpr int32 PhotoWidth = 1024;
	static constexpr int32 PhotoHeight = 512;
	static constexpr float TravelTick = 0.016f;
	static constexpr float TravelSeconds = 0.55f;

	// Caps on what the pool and its files may make a note hold.
	static constexpr int32 MaxStrokes = 4096;
	static constexpr int32 MaxPointsPerStroke = 65536;
	static constexpr int32 MaxPointsPerNote = 262144;
	static constexpr int64 MaxMediaBytes = 64ll * 1024 * 1024;
	// A side of a note's photo (Engine ini [VornicNotes] MaxImageSide).
	static constexpr int32 MaxImageSide = 8192;
	static constexpr int32 MaxSlots = 255;

	UPROPERTY()
	AVornicAudioCaprtueActor* AudioActor = nullptr;
	TMap<FString, TWeakObjectPtr<UVornicNote>> NotesByKey;
	UPROPERTY()
	TArray<UVornicNote*> PoolNotes;
	UPROPERTY()
	TArray<UVornicNote*> EarlierNotes;
	UPROPERTY()
	TArray<UVornicNote*> ReplyNotes;
	FString DrawingKey;
	TArray<FString> Devices;
	FString Device;
	FString RecordingKey;
	FString PlayingKey;
	FString PlayingRecordingId;
	FString OpenKey;
	UPROPERTY()
	UVornicSceneUICaptureOverlay* CaptureOverlay = nullptr;
	// Capture mode is on exactly while the key is set.
	FString CaptureKey;
	int32 ModeBeforeCapture = 0;
	bool bShellWasVisible = true;
	FDelegateHandle CaptureShotHandle;
	TWeakObjectPtr<UVornicCaptureMode> CaptureModeObject;
	UPROPERTY()
	TArray<AActor*> Pins;
	FString PinFocus;
	// Tone index per author (lower case), in order of first appearance.
	TMap<FString, int32> PinTones;
	FVector TravelStart = FVector::ZeroVector;
	FVector TravelTarget = FVector::ZeroVector;
	FRotator TravelRotation = FRotator::ZeroRotator;
	float TravelAlpha = 0.f;
	FTimerHandle TravelTimer;
	int32 ModeBeforeDrawing = 0;
	// The note's stroke change counter when drawing began.
	int64 DrawingChanges = 0;
	EVornicSceneUINoteScope Scope = EVornicSceneUINoteScope::Mine;
	bool bCardsRequested = false;
	bool bPoolPending = false;
	FString PoolError;
	FTimerHandle PlaybackTimer;
	bool bPlaybackSeen = false;
	bool bRecordingDoneBound = false;
	// The subscription to the audio actor's playback-done event, made once.
	FDelegateHandle PlaybackFinishedHandle;

	// Links through the shell controller; null when missing.
	AVornicViewerGameState* GetGameState() const;
	UVornicData* GetSimData() const;
	UVornicDashboardSession* GetSession() const;
	UVornicSceneUIRootBase* GetRoot() const;
	UVornicSceneUINotesPanel* GetPanel() const;
	UWorld* GetWorldSafe() const;

private:
	void AddNoteRows(UVornicNote* Note, bool bOwn, TArray<FVornicSceneUINote>& Rows);
	FVornicSceneUINote BuildRow(UVornicNote* Note, bool bOwn);
	TArray<FVornicSceneUINoteRecording> RecordingRows(const UVornicNote* Note, const FString& Key) const;
	FVornicFeedbackCard CardOf(const UVornicNote* Note) const;
	void AimAtCard(UVornicNote* Note, const FString& CardName) const;
	void FinishMedia(UVornicNote* Note);
	void OnNoteSent(UVornicNote* Note, bool bReply, bool bOk, const FString& Reason, const TArray<FString>& Photos, const TArray<FString>& Voices,
		const FString& StrokesRef);
	FString MyGuid() const;
	static FString Now();
};
