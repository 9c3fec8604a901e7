// One note of the scene: a title and words, photos, voice recordings, a free-hand drawing and the view
// it was taken from, optionally answering a feedback card or replying to another note. Notes also
// carry their dashboard identity and how far their report to the dashboard got. The notes controller,
// the scene reader and writer, the drawing actor and the audio capture actor read and write the
// fields directly.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "System/VornicRIZiziriEnums.h"
#include "UObject/Object.h"
#include "VornicNote.generated.h"

class UTexture;
class UTexture2D;
class UVoiceRecordings;

// One free-hand stroke of a note: world-space points in drawing order.
UCLASS()
class VORNICRIZIZIRI_API UStroke : public UObject
{
	GENERATED_BODY()

public:
	bool IsSupportedForNetworking() const override { return true; }
	UWorld* GetWorld() const override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	// Remote calls go through the nearest actor among the outers; without one they run here.
	int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
	bool CallRemoteFunction(UFunction* Function, void* Parms, struct FOutParmRec* OutParms, FFrame* Stack) override;

	UPROPERTY(Replicated)
	TArray<FVector> Points;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicNote : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FText Text;
	// The title.
	UPROPERTY()
	FText NameText;
	// Shown as the note's picture when it has no photo.
	UPROPERTY()
	UTexture2D* CaptureTexture = nullptr;
	// Photos in order; a null slot is named by its reference but not downloaded yet.
	UPROPERTY()
	TArray<UTexture2D*> Snapshots;
	UPROPERTY()
	TArray<UStroke*> Strokes;
	// Recordings in order; a null slot is not downloaded yet.
	UPROPERTY()
	TArray<UVoiceRecordings*> VoiceRecordings;
	FRotator ViewRotation = FRotator::ZeroRotator;
	FVector ViewLocation = FVector::ZeroVector;
	// A new recording gets this plus one, so numbers are never reused within a note.
	uint8 LastRecordingNumber = 0;
	// The row id on the dashboard; empty for notes of the scene document.
	FString Id;
	EVornicNoteReport SyncState = EVornicNoteReport::Local;
	// Why SyncState is what it is: a failure, a refusal or a hint to save again.
	FString SyncError;
	FString CardName;
	FString CardCid;
	// Started from an authored feedback card.
	bool bTriggered = false;
	// Made in this run and not sent successfully yet.
	bool bDraft = false;
	// Replies under this note, in display order.
	UPROPERTY()
	TArray<UVornicNote*> Replies;
	// Id of the note this one replies to; a note is a reply exactly when this is set.
	FString ParentId;
	// A reply written on the dashboard itself.
	bool bFromDashboard = false;
	// Local "%Y-%m-%d %H:%M" of creation (renewed when a send starts), or the dashboard's stamp.
	FString Stamp;
	FString AuthorName;
	FString AuthorGuid;
	// Another participant's note.
	bool bOthers = false;
	// The user's own note of an earlier run.
	bool bEarlier = false;
	// ViewLocation and ViewRotation come from the user's own view.
	bool bHasView = false;
	// The strokes file last sent, and whether the drawing changed since.
	FString StrokesRef;
	bool bStrokesDirty = false;
	// Grows with every stroke added or removed and every point drawn, so that any change of the
	// drawing is seen, even one that leaves the stroke and point counts as they were.
	int64 StrokeChanges = 0;
	// Media downloads still running; never below 0.
	int32 PendingMedia = 0;
	// References of the photos and recordings, index-aligned with Snapshots and VoiceRecordings; an
	// empty one is not uploaded yet.
	TArray<FString> SnapshotRefs;
	TArray<FString> VoiceRefs;
	// References of uploaded media the user removed; the dashboard deletes them after the next
	// successful save, so a failed save still finds the note's media where they were.
	TArray<FString> RemovedRefs;

	bool IsReply() const { return !ParentId.IsEmpty(); }
	// The key the notes panel names this note by within a run.
	FString Key() const { return FString::FromInt(GetUniqueID()); }
};
