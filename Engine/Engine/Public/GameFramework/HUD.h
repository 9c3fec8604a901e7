// AHUD: the player's head-up display actor (headless: it holds its owner and visibility) and its
// hit boxes: named rectangles of the screen that DrawHUD adds each frame, which report the cursor
// entering and leaving them and clicks on them (higher priority first; a box that consumes input
// hides the boxes below it).
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "GameFramework/Actor.h"
#include "HUD.generated.h"

// A named rectangle of the screen, in pixels.
struct ENGINE_API FHUDHitBox
{
	FHUDHitBox(FVector2D InCoords, FVector2D InSize, const FName& InName, bool bInConsumesInput, int32 InPriority)
		: Coords(InCoords), Size(InSize), Name(InName), bConsumesInput(bInConsumesInput), Priority(InPriority)
	{
	}
	// Inside, the left and top edges included.
	bool Contains(FVector2D InCoords) const;
	FVector2D GetCoords() const { return Coords; }
	FVector2D GetSize() const { return Size; }
	const FName& GetName() const { return Name; }
	bool ConsumesInput() const { return bConsumesInput; }
	int32 GetPriority() const { return Priority; }

private:
	FVector2D Coords;
	FVector2D Size;
	FName Name;
	bool bConsumesInput;
	int32 Priority;
};

// The canvas a HUD draws on during a frame: the owner's viewport size and the lines DrawHUD drew,
// in canvas pixels. The last frame's lines are kept for whoever shows or checks them.
struct ENGINE_API FHUDCanvas
{
	struct FLine
	{
		FVector2D Start = FVector2D::ZeroVector;
		FVector2D End = FVector2D::ZeroVector;
		FLinearColor Color = FLinearColor::White;
		float Thickness = 1.f;
	};
	int32 SizeX = 0;
	int32 SizeY = 0;
	TArray<FLine> Lines;
};

class APawn;
class APlayerController;

UCLASS(Config = Game)
class ENGINE_API AHUD : public AActor
{
	GENERATED_BODY()
public:
	AHUD();

	APlayerController* PlayerOwner = nullptr;

	UPROPERTY(EditAnywhere)
	uint32 bShowHUD : 1;

	UPROPERTY(EditAnywhere)
	uint32 bShowDebugInfo : 1;

	APlayerController* GetOwningPlayerController() const { return PlayerOwner; }
	APawn* GetOwningPawn() const;
	virtual void ShowHUD() { bShowHUD = !bShowHUD; }
	// Draws the HUD for a frame (no drawing happens headless; subclasses may record state).
	virtual void DrawHUD() {}

	void PostInitializeComponents() override;

	// Canvas --------------------------------------------------------------------------------------
	// The canvas while DrawHUD runs (null without a viewport of positive size, and outside DrawHUD).
	FHUDCanvas* Canvas = nullptr;
	// A line of the frame on the canvas; nothing without a canvas or for a point, colour or
	// thickness that is not finite (a thickness of 0 or less draws one pixel wide).
	void DrawLine(float StartScreenX, float StartScreenY, float EndScreenX, float EndScreenY, FLinearColor LineColor, float LineThickness = 0.f);
	// What the last frame drew.
	const FHUDCanvas& GetLastCanvas() const { return FrameCanvas; }

	// Hit boxes -----------------------------------------------------------------------------------
	// Starts a frame: forgets the hit boxes and the canvas's lines, draws (DrawHUD adds this frame's
	// boxes and lines) and updates which boxes the owner's mouse is over.
	virtual void PostRender();
	// A box for this frame; a box with a size that is not positive and finite, or a position that
	// is not finite, is refused (one log line).
	void AddHitBox(FVector2D Position, FVector2D Size, FName InName, bool bConsumesInput, int32 Priority = 0);
	// The topmost box at the point (the highest priority, the first added among equals).
	const FHUDHitBox* GetHitBoxAtCoordinates(FVector2D HitLocation, bool bConsumingInput = false) const;
	// The boxes at the point, topmost first, down to the first that consumes input.
	void GetHitBoxesAtCoordinates(FVector2D HitLocation, TArray<const FHUDHitBox*>& OutHitBoxes) const;
	const FHUDHitBox* GetHitBoxWithName(const FName InName) const;
	bool AnyCurrentHitBoxHovered() const { return HitBoxesOver.Num() > 0; }
	// Points the cursor (or touches) are at: boxes newly under one begin cursor over, boxes under
	// none any more end it.
	void UpdateHitBoxCandidates(TArray<FVector2D> InContactPoints);
	// A press or release at the point: the boxes under it are told, topmost first, down to the
	// first that consumes input. True when a box was hit.
	bool UpdateAndDispatchHitBoxClickEvents(FVector2D ClickLocation, const EInputEvent InEventType);
	const TArray<FHUDHitBox>& GetHitBoxes() const { return HitBoxMap; }

	virtual void NotifyHitBoxClick(FName BoxName) { (void)BoxName; }
	virtual void NotifyHitBoxRelease(FName BoxName) { (void)BoxName; }
	virtual void NotifyHitBoxBeginCursorOver(FName BoxName) { (void)BoxName; }
	virtual void NotifyHitBoxEndCursorOver(FName BoxName) { (void)BoxName; }

protected:
	FHUDCanvas FrameCanvas;
	// This frame's boxes, highest priority first (the first added first among equals).
	TArray<FHUDHitBox> HitBoxMap;
	// Names of the boxes the cursor is over.
	TSet<FName> HitBoxesOver;
};
