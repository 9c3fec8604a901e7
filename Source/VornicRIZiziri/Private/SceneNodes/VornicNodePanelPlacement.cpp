#include "SceneNodes/VornicNodePanelPlacement.h"

#include "Components/SceneComponent.h"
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
}
