/*
 * Runs a player's heads-up display for one frame at a time: PostRender clears the hit boxes, lets
 * DrawHUD draw lines and add boxes, then works out which boxes the mouse is over. Boxes live for a
 * frame and are looked up by name, while the set of names under the cursor survives between frames
 * so that entering and leaving can be told apart. Clicks are answered from the same box list,
 * highest priority first, and a box that consumes input hides those below it. The constructor of
 * the player start actor is here too.
 */
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerStart.h"

#include "Components/SceneComponent.h"
#include "GameFramework/PlayerController.h"

AHUD::AHUD()
{
	bShowHUD = true;
	bShowDebugInfo = false;
	// Hides the actor itself; whether the HUD draws is decided by bShowHUD, which PostRender
	// tests.
	SetHidden(true);
}

void AHUD::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	// The owner must be set at spawn, as ClientSetHUD does, because PlayerOwner is read from it
	// once here.
	PlayerOwner = Cast<APlayerController>(GetOwner());
}

APawn* AHUD::GetOwningPawn() const
{
	return PlayerOwner ? PlayerOwner->GetPawn() : nullptr;
}

APlayerStart::APlayerStart()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("SceneComponent"))));
}

// Hit boxes ---------------------------------------------------------------------------------------

DEFINE_LOG_CATEGORY_STATIC(LogHUD, Log, All);

// The right and bottom edges are excluded, so boxes that touch do not overlap: X 100 with width 50
// covers 100 up to, but not including, 150.
bool FHUDHitBox::Contains(FVector2D InCoords) const
{
	return InCoords.X >= Coords.X && InCoords.X < Coords.X + Size.X && InCoords.Y >= Coords.Y && InCoords.Y < Coords.Y + Size.Y;
}

void AHUD::PostRender()
{
	// With bShowHUD off nothing refills the map here, so names that were under the cursor get
	// their end notification below.
	HitBoxMap.Reset();
	FrameCanvas = FHUDCanvas();
	if (PlayerOwner)
	{
		PlayerOwner->GetViewportSize(FrameCanvas.SizeX, FrameCanvas.SizeY);
	}
	// Canvas is set just for the DrawHUD call and only when the viewport has a size; DrawLine
	// drops its line whenever it is null.
	Canvas = FrameCanvas.SizeX > 0 && FrameCanvas.SizeY > 0 ? &FrameCanvas : nullptr;
	if (bShowHUD)
	{
		DrawHUD();
	}
	Canvas = nullptr;
	TArray<FVector2D> Points;
	float X = 0.f;
	float Y = 0.f;
	if (PlayerOwner && PlayerOwner->GetMousePosition(X, Y))
	{
		Points.Add(FVector2D(X, Y));
	}
	UpdateHitBoxCandidates(Points);
}

void AHUD::DrawLine(float StartScreenX, float StartScreenY, float EndScreenX, float EndScreenY, FLinearColor LineColor, float LineThickness)
{
	const bool bFinite = FMath::IsFinite(StartScreenX) && FMath::IsFinite(StartScreenY) && FMath::IsFinite(EndScreenX) && FMath::IsFinite(EndScreenY)
		&& FMath::IsFinite(LineThickness) && FMath::IsFinite(LineColor.R) && FMath::IsFinite(LineColor.G) && FMath::IsFinite(LineColor.B)
		&& FMath::IsFinite(LineColor.A);
	if (!Canvas || !bFinite)
	{
		return;
	}
	FHUDCanvas::FLine& Line = Canvas->Lines.AddDefaulted_GetRef();
	Line.Start = FVector2D(StartScreenX, StartScreenY);
	Line.End = FVector2D(EndScreenX, EndScreenY);
	Line.Color = LineColor;
	Line.Thickness = LineThickness > 0.f ? LineThickness : 1.f;
}

void AHUD::AddHitBox(FVector2D Position, FVector2D Size, FName InName, bool bConsumesInput, int32 Priority)
{
	// Tested first because NaN compares false with everything and would pass the size test below.
	const bool bFinite = FMath::IsFinite(Position.X) && FMath::IsFinite(Position.Y) && FMath::IsFinite(Size.X) && FMath::IsFinite(Size.Y);
	if (!bFinite || Size.X <= 0.0 || Size.Y <= 0.0)
	{
		UE_LOG(LogHUD, Warning, TEXT("Hit box %s refused: position %s, size %s"), *InName.ToString(), *Position.ToString(), *Size.ToString());
		return;
	}
	if (GetHitBoxWithName(InName))
	{
		UE_LOG(LogHUD, Warning, TEXT("Hit box %s added twice this frame; the first is kept"), *InName.ToString());
		return;
	}
	int32 Index = 0;
	// Keeps the map sorted from high to low priority, with equal priorities in the order they were
	// added: adding 3 to 5, 3, 3, 1 puts it at index 3.
	while (Index < HitBoxMap.Num() && HitBoxMap[Index].GetPriority() >= Priority)
	{
		++Index;
	}
	HitBoxMap.Insert(FHUDHitBox(Position, Size, InName, bConsumesInput, Priority), Index);
}

// The first match is the topmost because of the sort order. The pointer leads into HitBoxMap, so
// it must not be kept past the next AddHitBox or PostRender.
const FHUDHitBox* AHUD::GetHitBoxAtCoordinates(FVector2D HitLocation, bool bConsumingInput) const
{
	for (const FHUDHitBox& Box : HitBoxMap)
	{
		if ((!bConsumingInput || Box.ConsumesInput()) && Box.Contains(HitLocation))
		{
			return &Box;
		}
	}
	return nullptr;
}

void AHUD::GetHitBoxesAtCoordinates(FVector2D HitLocation, TArray<const FHUDHitBox*>& OutHitBoxes) const
{
	OutHitBoxes.Reset();
	for (const FHUDHitBox& Box : HitBoxMap)
	{
		if (Box.Contains(HitLocation))
		{
			OutHitBoxes.Add(&Box);
			// A consuming box is the last one reported. With overlapping boxes of priority 5 (not
			// consuming), 3 (consuming) and 1, the result is 5 and 3.
			if (Box.ConsumesInput())
			{
				break;
			}
		}
	}
}

const FHUDHitBox* AHUD::GetHitBoxWithName(const FName InName) const
{
	for (const FHUDHitBox& Box : HitBoxMap)
	{
		if (Box.GetName() == InName)
		{
			return &Box;
		}
	}
	return nullptr;
}

void AHUD::UpdateHitBoxCandidates(TArray<FVector2D> InContactPoints)
{
	TSet<FName> Over;
	for (const FVector2D& Point : InContactPoints)
	{
		TArray<const FHUDHitBox*> Boxes;
		GetHitBoxesAtCoordinates(Point, Boxes);
		for (const FHUDHitBox* Box : Boxes)
		{
			Over.Add(Box->GetName());
		}
	}
	TArray<FName> Ended;
	for (const FName& Name : HitBoxesOver)
	{
		if (!Over.Contains(Name))
		{
			Ended.Add(Name);
		}
	}
	TArray<FName> Began;
	// Walking the map rather than the set makes the begin notifications run in priority order.
	for (const FHUDHitBox& Box : HitBoxMap)
	{
		if (Over.Contains(Box.GetName()) && !HitBoxesOver.Contains(Box.GetName()))
		{
			Began.Add(Box.GetName());
		}
	}
	// Stored before the notifications, so an override already sees the new state; ends are sent
	// before begins.
	HitBoxesOver = Over;
	for (const FName& Name : Ended)
	{
		NotifyHitBoxEndCursorOver(Name);
	}
	for (const FName& Name : Began)
	{
		NotifyHitBoxBeginCursorOver(Name);
	}
}

// Treats a double click as a click, and returns true if at least one box lay under the point.
bool AHUD::UpdateAndDispatchHitBoxClickEvents(FVector2D ClickLocation, const EInputEvent InEventType)
{
	if (InEventType != IE_Pressed && InEventType != IE_Released && InEventType != IE_DoubleClick)
	{
		return false;
	}
	TArray<const FHUDHitBox*> Boxes;
	GetHitBoxesAtCoordinates(ClickLocation, Boxes);
	// Copied first: a notified subclass may add boxes.
	TArray<FName> Names;
	for (const FHUDHitBox* Box : Boxes)
	{
		Names.Add(Box->GetName());
	}
	for (const FName& Name : Names)
	{
		if (InEventType == IE_Released)
		{
			NotifyHitBoxRelease(Name);
		}
		else
		{
			NotifyHitBoxClick(Name);
		}
	}
	return Names.Num() > 0;
}
