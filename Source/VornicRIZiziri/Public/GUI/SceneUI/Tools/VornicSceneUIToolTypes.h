// Records and enumerations that the scene UI's tool panels and their controllers share. The records
// are plain values: the panels never see the objects they were built from.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "System/VornicRIZiziriEnums.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUIToolTypes.generated.h"

class AVornicMaterial;
class UButton;
class UTexture;
class UVornicBasicMaterial;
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
	UTexture2D* Image = nullptr;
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

// One captured material as the material panel's swatch grid shows it.
USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FVornicSceneUICapturedSwatch
{
	GENERATED_BODY()

	// The rendered preview, none until rendered.
	UPROPERTY()
	UTexture2D* Preview = nullptr;
	// The base colour, shown while there is no preview.
	UPROPERTY()
	FLinearColor Color = FLinearColor::Black;
};

// What a material undo entry takes back.
UENUM(BlueprintType)
enum class EVornicSceneUIMaterialUndoType : uint8
{
	CaptureAdded = 0,
	CaptureDeleted = 1,
	Applied = 2,
};

// One step of the material tool's undo stack.
USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FVornicSceneUIMaterialUndoEntry
{
	GENERATED_BODY()

	UPROPERTY()
	EVornicSceneUIMaterialUndoType Type = EVornicSceneUIMaterialUndoType::CaptureAdded;
	// The captured material the entry concerns (added or deleted).
	UPROPERTY()
	UVornicBasicMaterial* Captured = nullptr;
	// The swatch index it had.
	UPROPERTY()
	int32 Index = 0;
	// An apply: the material actor it went to, and a copy of that actor's material from before.
	UPROPERTY()
	TWeakObjectPtr<AVornicMaterial> Target;
	UPROPERTY()
	UVornicBasicMaterial* Original = nullptr;
};

// One row of the search tree, in tree pre-order.
USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FVornicSceneUITreeNode
{
	GENERATED_BODY()

	// The node's per-run tree id (decimal); looked up without regard to case.
	UPROPERTY()
	FString Id;
	// Empty for a root row and for the rows of the selection view.
	UPROPERTY()
	FString ParentId;
	UPROPERTY()
	FString Name;
	UPROPERTY()
	int32 Depth = 0;
	// The node had a live child when the row was made.
	UPROPERTY()
	bool bHasChildren = false;
};

// One card of the catalog panel.
USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FVornicSceneUICatalogItem
{
	GENERATED_BODY()

	// The display name, also the card's tooltip.
	UPROPERTY()
	FString Name;
	// Referenced, not owned; null shows the placeholder glyph.
	UPROPERTY()
	UTexture2D* Thumbnail = nullptr;
	// A category or catalog: shown with a folder badge.
	UPROPERTY()
	bool bInFolder = false;
};

// Hands a button's hover and unhover to a function: the tool panels light tiles and tabs with it.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIHoverProxy : public UObject
{
	GENERATED_BODY()

public:
	// A proxy owned by Owner, bound to the button's hover events; null without a button.
	static UVornicSceneUIHoverProxy* Bind(UObject* Owner, UButton* Button, TFunction<void(bool bHovered)> Action);

	UFUNCTION()
	void HandleHovered();
	UFUNCTION()
	void HandleUnhovered();

private:
	TFunction<void(bool)> Action;
};
