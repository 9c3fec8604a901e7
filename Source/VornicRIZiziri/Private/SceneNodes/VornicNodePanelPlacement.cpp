#include "SceneNodes/VornicNodePanelPlacement.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/SceneComponent.h"
#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Math/RotationMatrix.h"
#include "Math/ScaleMatrix.h"

namespace VornicNodePanelPlacement
{
	FTransform PanelWorldTransform(const FTransform& NodeWorld)
	{
		const FMatrix Scale = FScaleMatrix(FVector(0.001));
		const FMatrix Turn = FRotationMatrix(FRotator(90.0, 0.0, 90.0));
		return FTransform(Scale * Turn * NodeWorld.ToMatrixWithScale());
	}

	FVector2D DrawSizeFor(double ScaleY, double ScaleZ)
	{
		if (ScaleY < 1e-8 || ScaleZ < 1e-8)
		{
			return FVector2D(1000.0, 1000.0);
		}
		if (ScaleY > ScaleZ)
		{
			return FVector2D(1000.0, FMath::FloorToDouble(1000.0 * ScaleZ / ScaleY));
		}
		return FVector2D(FMath::FloorToDouble(1000.0 * ScaleY / ScaleZ), 1000.0);
	}

	void PlacePanelRoot(USceneComponent& PanelRoot, const FTransform& NodeWorld)
	{
		if (!PanelRoot.IsMovable())
		{
			PanelRoot.SetMobility(EComponentMobility::Movable);
		}
		PanelRoot.SetWorldTransform(PanelWorldTransform(NodeWorld));
	}

	bool HasMoved(const FTransform& NodeWorld, const FTransform& PlacedTransform)
	{
		return !NodeWorld.Equals(PlacedTransform, 1e-4);
	}

	void AttachPanelToNode(AActor& Panel, AActor& Node, EComponentMobility::Type NodeMobility)
	{
		USceneComponent* PanelRoot = Panel.GetRootComponent();
		if (!PanelRoot)
		{
			return;
		}
		PanelRoot->SetRelativeScale3D(FVector(0.001));
		PanelRoot->SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
		Panel.AttachToActor(&Node, FAttachmentTransformRules::SnapToTargetNotIncludingScale);
		PanelRoot->SetMobility(NodeMobility);
	}

	AActor* SpawnPanelOnNode(AActor& Node, UClass* PanelClass, EComponentMobility::Type NodeMobility)
	{
		UWorld* World = Node.GetWorld();
		if (!World || !PanelClass || Node.GetNetMode() == NM_DedicatedServer)
		{
			return nullptr;
		}
		FActorSpawnParameters Params;
		Params.Owner = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		const FVector Origin = FVector::ZeroVector;
		const FRotator Turn = FRotator::ZeroRotator;
		AActor* Panel = World->SpawnActor(PanelClass, &Origin, &Turn, Params);
		if (Panel)
		{
			AttachPanelToNode(*Panel, Node, NodeMobility);
		}
		return Panel;
	}

	FVector2D PlaceFlatPanel(USceneComponent& PanelRoot, UWidgetComponent* Widget, const FTransform& NodeWorld, bool bStaticAgain)
	{
		const bool bWasStatic = !PanelRoot.IsMovable();
		PlacePanelRoot(PanelRoot, NodeWorld);
		FVector2D Size = FVector2D::ZeroVector;
		if (Widget)
		{
			const FVector Scale = PanelRoot.GetComponentScale();
			Size = DrawSizeFor(Scale.Y, Scale.Z);
			const FVector2D Current = Widget->GetDrawSize();
			if (FMath::Abs(Size.X - Current.X) > 1e-4 || FMath::Abs(Size.Y - Current.Y) > 1e-4)
			{
				Widget->SetDrawSize(Size);
			}
			// A side of no pixels draws nothing; its scale is left as it is rather than divided by zero.
			PanelRoot.SetWorldScale3D(FVector(1.0, Size.X > 0.0 ? Scale.Y / (0.001 * Size.X) : Scale.Y, Size.Y > 0.0 ? Scale.Z / (0.001 * Size.Y) : Scale.Z));
		}
		if (bWasStatic && bStaticAgain)
		{
			PanelRoot.SetMobility(EComponentMobility::Static);
		}
		return Size;
	}
}
