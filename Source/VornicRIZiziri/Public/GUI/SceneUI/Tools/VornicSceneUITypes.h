// Records and enumerations that the scene UI's tool panels and their controllers share. The records
// are plain values: the panels never see the objects they were built from.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicSceneUITypes.generated.h"

class UTexture;
class UTexture2D;

// Which notes the notes panel lists.
UENUM(BlueprintType)
enum class EVornicSceneUINoteScope : uint8
{
	Mine = 0,
	Everyone = 1,
};

// How the notes panel groups its list.
UENUM(BlueprintType)
enum class EVornicSceneUINoteGrouping : uint8
{
	Time = 0,
	Card = 1,
	People = 2,
	Name = 3,
};

// One voice recording as the notes panel shows it.
USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FVornicSceneUINoteRecording
{
	GENERATED_BODY()

	// The recording's number as decimal text.
	UPROPERTY()
	FString Id;
	UPROPERTY()
	FString Name;
	// "mm:ss".
	UPROPERTY()
	FString Duration;
	UPROPERTY()
	bool bPlaying = false;
};

// One reply in the thread under its note.
USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FVornicSceneUINoteReplyRow
{
	GENERATED_BODY()

	// The reply's key.
	UPROPERTY()
	FString Id;
	// The reply's dashboard id.
	UPROPERTY()
	FString Rid;
	UPROPERTY()
	FString Who;
	UPROPERTY()
	FString Text;
	UPROPERTY()
	FString When;
	UPROPERTY()
	bool bFromViewer = true;
	UPROPERTY()
	bool bMine = false;
	UPROPERTY()
	bool bDraft = false;
	UPROPERTY()
	TArray<UTexture2D*> Snapshots;
	UPROPERTY()
	TArray<FVornicSceneUINoteRecording> Recordings;
	UPROPERTY()
	EVornicNoteReport Report = EVornicNoteReport::Local;
	UPROPERTY()
	FString ReportWhy;
};

// One row of the notes panel: a top-level note or a reply.
USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FVornicSceneUINote
{
	GENERATED_BODY()

	// The note's key.
	UPROPERTY()
	FString Id;
	UPROPERTY()
	FString Label;
	UPROPERTY()
	FString CardTitle;
	UPROPERTY()
	FString Prompt;
	UPROPERTY()
	FString Title;
	UPROPERTY()
	FString Description;
	UPROPERTY()
	FString Who;
	UPROPERTY()
	FString Date;
	UPROPERTY()
	FString When;
	UPROPERTY()
	FString Stamp;
	// The first photo, else the capture image, else null.
	UPROPERTY()
	UTexture* Image = nullptr;
	UPROPERTY()
	TArray<UTexture2D*> Snapshots;
	UPROPERTY()
	FString Device;
	UPROPERTY()
	bool bRecording = false;
	UPROPERTY()
	TArray<FVornicSceneUINoteRecording> Recordings;
	UPROPERTY()
	TArray<FVornicSceneUINoteReplyRow> Replies;
	UPROPERTY()
	bool bDraft = false;
	UPROPERTY()
	bool bTriggered = false;
	UPROPERTY()
	bool bMandatory = false;
	UPROPERTY()
	bool bMine = true;
	UPROPERTY()
	bool bMediaPending = false;
	UPROPERTY()
	EVornicNoteReport Report = EVornicNoteReport::Local;
	UPROPERTY()
	FString ReportWhy;
	UPROPERTY()
	bool bReply = false;
	UPROPERTY()
	FString ReplyTo;
	UPROPERTY()
	int32 StrokeCount = 0;
	UPROPERTY()
	bool bDrawing = false;
	UPROPERTY()
	bool bCanDelete = true;
};
