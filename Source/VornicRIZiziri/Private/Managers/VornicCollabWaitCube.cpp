/*
 * An actor that shows progress as two nested translucent boxes: a faint shell of the full size and
 * a denser fill that rises from its floor. The setters store a cleaned value and call Pose, which
 * derives both boxes from Size and Progress. BeginPlay adds the materials and poses once more, so
 * values set earlier still take effect.
 */
#include "Managers/VornicCollabWaitCube.h"

#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	UStaticMeshComponent* MakeBox(AVornicCollabWaitCube& Cube, const TCHAR* Name, UStaticMesh* Mesh)
	{
		UStaticMeshComponent* Box = Cube.CreateDefaultSubobject<UStaticMeshComponent>(Name);
		Box->SetupAttachment(Cube.Root);
		Box->SetMobility(EComponentMobility::Movable);
		Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Box->SetGenerateOverlapEvents(false);
		Box->SetCastShadow(false);
		if (Mesh)
		{
			Box->SetStaticMesh(Mesh);
		}
		return Box;
	}
}

AVornicCollabWaitCube::AVornicCollabWaitCube()
{
	bReplicates = false;
	PrimaryActorTick.bCanEverTick = false;
	SetActorEnableCollision(false);
	// Root has to exist before MakeBox runs, since each box attaches to it.
	Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
	Root->SetMobility(EComponentMobility::Movable);
	SetRootComponent(Root);
	UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"), nullptr, LOAD_NoWarn);
	Shell = MakeBox(*this, TEXT("Shell"), Cube);
	Fill = MakeBox(*this, TEXT("Fill"), Cube);
	HelperMaterial = LoadObject<UMaterial>(nullptr, TEXT("/Game/Material/HelpersMaterial.HelpersMaterial"), nullptr, LOAD_NoWarn);
}

void AVornicCollabWaitCube::BeginPlay()
{
	Super::BeginPlay();
	const TPair<UStaticMeshComponent*, float> Boxes[] = {{Shell, 0.12f}, {Fill, 0.5f}};
	for (const TPair<UStaticMeshComponent*, float>& Box : Boxes)
	{
		UMaterialInstanceDynamic* Material = Box.Key && HelperMaterial ? UMaterialInstanceDynamic::Create(HelperMaterial, this) : nullptr;
		if (!Material)
		{
			continue;
		}
		Material->SetVectorParameterValue(FName(TEXT("Color")), FLinearColor(0.151953f, 0.606731f, 1.0f, 1.0f));
		Material->SetScalarParameterValue(FName(TEXT("Power")), 2.0f);
		Material->SetScalarParameterValue(FName(TEXT("Opacity")), Box.Value);
		Box.Key->SetMaterial(0, Material);
	}
	Pose();
}

void AVornicCollabWaitCube::Pose()
{
	if (!Shell || !Fill)
	{
		return;
	}
	Shell->SetRelativeScale3D(Size / 100.0);
	// The engine cube is 100 units wide and centred on its pivot. With Size.Z 200 and Progress
	// 0.25, Height is 50, the scale 0.5 and the centre -75, so the fill spans -100 to -50 and
	// rests on the shell's floor. The 0.1 minimum avoids a zero scale at no progress.
	const double Height = FMath::Max(0.1, static_cast<double>(Progress) * Size.Z);
	Fill->SetRelativeScale3D(FVector(0.98 * Size.X / 100.0, 0.98 * Size.Y / 100.0, Height / 100.0));
	Fill->SetRelativeLocation(FVector(0.0, 0.0, Height / 2.0 - Size.Z / 2.0));
}

void AVornicCollabWaitCube::SetSize(const FVector& InSize)
{
	Size = FVector(FMath::Max(FMath::Abs(InSize.X), 2.0), FMath::Max(FMath::Abs(InSize.Y), 2.0), FMath::Max(FMath::Abs(InSize.Z), 2.0));
	Pose();
}

void AVornicCollabWaitCube::SetProgress(float Fraction)
{
	// NaN or infinity counts as no progress.
	Progress = FMath::IsFinite(Fraction) ? FMath::Clamp(Fraction, 0.0f, 1.0f) : 0.0f;
	Pose();
}
