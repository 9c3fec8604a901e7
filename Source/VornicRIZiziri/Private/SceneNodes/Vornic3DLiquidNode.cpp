#include "SceneNodes/Vornic3DLiquidNode.h"

#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "Net/UnrealNetwork.h"
#include "NiagaraComponent.h"
#include "NiagaraSystem.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Content paths are absolute: they are loaded without an outer to resolve them against.
	const TCHAR* const StreamPath = TEXT("/Game/Particles/Niagara/Water/P_PouringWater.P_PouringWater");
	const TCHAR* const FluidMaterialPath = TEXT("/Game/Material/Vornic_FluidMat.Vornic_FluidMat");

	// The surface offset that puts the liquid out of sight.
	constexpr float HiddenOffset = -2147483648.0f;
	constexpr double DegreesPerRadian = 57.29577951308232;

	void ShowMessage(const FColor& Color, const FString& Text)
	{
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(-1, 5.0f, Color, Text);
		}
	}

	// The content's share of the capacity; 0 without a capacity (nothing divides by zero).
	float FillOf(float Volume, float Capacity)
	{
		return Capacity > 0.0f ? Volume / Capacity : 0.0f;
	}
}

AVornic3DLiquidNode::AVornic3DLiquidNode()
{
	PrimaryActorTick.bCanEverTick = true;
	PouringLiquidSystem = CreateDefaultSubobject<UNiagaraComponent>(TEXT("NiagaraComponent"));
	PouringLiquidSystem->SetupAttachment(StaticMeshComponent);
	PouringLiquidSystem->bAutoActivate = true;
}

void AVornic3DLiquidNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornic3DLiquidNode, MixedColor);
	DOREPLIFETIME(AVornic3DLiquidNode, FluidColor);
	DOREPLIFETIME(AVornic3DLiquidNode, FluidFill);
	DOREPLIFETIME(AVornic3DLiquidNode, MaxVolume);
	DOREPLIFETIME(AVornic3DLiquidNode, CurrentVolume);
	DOREPLIFETIME(AVornic3DLiquidNode, VariableGUID);
}

AVornicTransformNode* AVornic3DLiquidNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DLiquidNode>() : nullptr;
}

AVornicTransformNode* AVornic3DLiquidNode::CopyNode(bool bCopyActions)
{
	AVornic3DLiquidNode* Copy = Cast<AVornic3DLiquidNode>(Super::CopyNode(bCopyActions));
	if (!Copy)
	{
		return nullptr;
	}
	Copy->FluidColor = FluidColor;
	Copy->MixedColor = MixedColor;
	Copy->FluidFill = FluidFill;
	Copy->MaxVolume = MaxVolume;
	Copy->CurrentVolume = CurrentVolume;
	Copy->VariableGUID = VariableGUID;
	return Copy;
}

void AVornic3DLiquidNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	BoundVariable = IsValid(Events) ? Events->GetVariableByGUID(VariableGUID) : nullptr;

	if (PouringLiquidSystem)
	{
		UNiagaraSystem* Stream = Cast<UNiagaraSystem>(StaticLoadObject(UNiagaraSystem::StaticClass(), nullptr, StreamPath));
		PouringLiquidSystem->SetAsset(Stream, true);
		SetStreamCount(0.0f);
	}
	if (GameState)
	{
		GameState->OnApplyRenderInfo.AddUniqueDynamic(this, &AVornic3DLiquidNode::OnApplyRenderInfo);
	}
	if (!StaticMeshComponent)
	{
		return;
	}
	// Without the material the mesh keeps its own and the level is not shown.
	if (UMaterialInterface* Fluid = LoadObject<UMaterialInterface>(nullptr, FluidMaterialPath); Fluid && StaticMeshComponent->GetNumMaterials() > 0)
	{
		StaticMeshComponent->SetMaterial(0, Fluid);
		FluidMaterial = StaticMeshComponent->CreateAndSetMaterialInstanceDynamic(0);
	}
	const FBoxSphereBounds& MeshBounds = StaticMeshComponent->Bounds;
	if (FluidMaterial)
	{
		FluidMaterial->SetVectorParameterValue(TEXT("WaterPlaneRadius"), FLinearColor(float(MeshBounds.SphereRadius), 10.0f, 0.0f, 1.0f));
		FluidMaterial->SetVectorParameterValue(TEXT("WaterColor"), FluidColor);
	}

	// The stream starts at the top centre of the container and is as wide as an eighth of it.
	UPrimitiveComponent* Box = GetCollisionComponent() ? GetCollisionComponent() : StaticMeshComponent;
	const FBoxSphereBounds& BoxBounds = Box->Bounds;
	const FVector Centre = Box->GetComponentLocation();
	PourOrigin = FVector(Centre.X, Centre.Y, BoxBounds.Origin.Z + BoxBounds.BoxExtent.Z + 1.0);
	const float Width = float(2.0 * MeshBounds.BoxExtent.X);
	if (PouringLiquidSystem)
	{
		PouringLiquidSystem->SetColorParameter(TEXT("ShowerColor"), FluidColor);
		PouringLiquidSystem->SetWorldLocation(PourOrigin);
		PouringLiquidSystem->SetWorldScale3D(FVector(double(0.125f * Width)));
	}

	MaxVolume = Width * Width * Width;
	// The document's volume is held within the capacity (and never below empty).
	if (!(CurrentVolume > 0.0f))
	{
		CurrentVolume = 0.0f;
	}
	float Fill = FillOf(CurrentVolume, MaxVolume);
	if (Fill > 1.0f || MaxVolume <= 0.0f)
	{
		CurrentVolume = FMath::Max(MaxVolume, 0.0f);
		Fill = MaxVolume > 0.0f ? 1.0f : 0.0f;
	}
	UpdateFluid(Fill);
	ShowMessage(FColor::Purple, FString::Printf(TEXT("Volume: %f"), double(MaxVolume)));
}

void AVornic3DLiquidNode::UpdateFluid(float FillAmount)
{
	// A non-number reads as empty.
	FluidFill = FillAmount > 0.0f ? FMath::Min(FillAmount, 1.0f) : 0.0f;
	ShowLevel();
	if (UEventsVariable* Variable = BoundVariable.Get(); IsValid(Variable))
	{
		const float Held = FMath::Min(CurrentVolume, MaxVolume);
		// Number-like variables take the litres (an integer one without its fraction); text
		// variables keep their value.
		Variable->SetNumberValue(double(Held > 0.0f ? Held / 1000.0f : 0.0f));
	}
}

void AVornic3DLiquidNode::ShowLevel()
{
	ShownFill = FluidFill;
	if (!FluidMaterial || !StaticMeshComponent)
	{
		return;
	}
	// The surface moves from 1.25 heights below the centre (empty) to 1.25 above it (full).
	float Offset = HiddenOffset;
	if (FluidFill > 0.0f)
	{
		const float Height = float(StaticMeshComponent->Bounds.BoxExtent.Z);
		Offset = -1.25f * Height + 2.5f * Height * FluidFill;
	}
	FluidMaterial->SetVectorParameterValue(TEXT("WaterCenterOffset"), FLinearColor(0.0f, 0.0f, Offset, 1.0f));
}

void AVornic3DLiquidNode::OnApplyRenderInfo(AVornicViewerGameState* /*GameState*/, const FVornicRenderInfo& RenderInfo)
{
	UMaterialInstanceDynamic* Material = StaticMeshComponent ? StaticMeshComponent->CreateAndSetMaterialInstanceDynamic(0) : nullptr;
	if (Material)
	{
		Material->SetTextureParameterValue(TEXT("EnvCubeMap"), RenderInfo.HDRTextureCube);
	}
}

float AVornic3DLiquidNode::PourThreshold(float Fill)
{
	const float Level = FMath::Min(Fill, 1.0f);
	return Level > 0.0f ? 100.0f - 90.0f * Level : 100.0f;
}

void AVornic3DLiquidNode::SetStreamCount(float Count)
{
	if (PouringLiquidSystem)
	{
		PouringLiquidSystem->SetFloatParameter(TEXT("Count"), Count);
	}
}

void AVornic3DLiquidNode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Other machines receive the volumes and levels: their material follows the level received.
	if (!HasAuthority() && ShownFill != FluidFill)
	{
		ShowLevel();
	}
	UWorld* World = GetWorld();
	if (!StaticMeshComponent || !PouringLiquidSystem || !World)
	{
		return;
	}
	const double Cosine = FMath::Clamp(FVector::DotProduct(StaticMeshComponent->GetUpVector(), FVector(0.0, 0.0, 1.0)), -1.0, 1.0);
	const float Tilt = float(FMath::Acos(Cosine) * DegreesPerRadian);
	if (Tilt > 10.0f)
	{
		ShowMessage(FColor::Yellow, FString::Printf(TEXT("Angle: %f"), double(Tilt)));
	}
	if (Tilt <= PourThreshold(FluidFill) || !(FluidFill > 0.0f))
	{
		SetStreamCount(0.0f);
		return;
	}
	PourOrigin = PouringLiquidSystem->GetComponentLocation();
	FCollisionQueryParams Params;
	Params.AddIgnoredActor(this);
	FHitResult Hit;
	const bool bHit = World->SweepSingleByChannel(Hit, PourOrigin, PourOrigin - FVector(0.0, 0.0, 1000000.0), FQuat::Identity, ECC_WorldStatic,
		FCollisionShape::MakeSphere(2.5f), Params);
	AVornic3DLiquidNode* Target = bHit && Hit.bBlockingHit ? Cast<AVornic3DLiquidNode>(Hit.GetActor()) : nullptr;
	if (!Target || Target == this || !(Target->FluidFill < 1.0f))
	{
		SetStreamCount(0.0f);
		return;
	}
	SetStreamCount(Tilt * 100.0f);
	// The volumes move on the authority only; the others receive them.
	if (HasAuthority())
	{
		PourInto(Target);
	}
}

void AVornic3DLiquidNode::PourInto(AVornic3DLiquidNode* Target)
{
	const float Capacity = FMath::Max(MaxVolume, 0.0f);
	float Amount = FMath::Clamp(FlowRate * Capacity, 0.0f, Capacity);
	// Never more than this node holds, nor more than the target has room for.
	Amount = FMath::Min(Amount, FMath::Max(CurrentVolume, 0.0f));
	if (Target->CurrentVolume + Amount > Target->MaxVolume)
	{
		Amount = Target->MaxVolume - Target->CurrentVolume;
	}
	Amount = FMath::Max(Amount, 0.0f);

	CurrentVolume -= Amount;
	const float SourceFill = FillOf(CurrentVolume, MaxVolume);
	UpdateFluid(SourceFill);
	ShowMessage(FColor::Red, FString::Printf(TEXT("Source Current Volume: %f"), double(CurrentVolume)));
	ShowMessage(FColor::Red, FString::Printf(TEXT("Source FluidFill: %f"), double(SourceFill)));

	Target->CurrentVolume += Amount;
	Target->UpdateFluid(FillOf(Target->CurrentVolume, Target->MaxVolume));
	ShowMessage(FColor::Green, FString::Printf(TEXT("Target Current Volume: %f"), double(Target->CurrentVolume)));
	ShowMessage(FColor::Green, FString::Printf(TEXT("Target FluidFill: %f"), double(Target->FluidFill)));
}
