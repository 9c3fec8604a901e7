#include "CableComponent.h"

#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"
#include "PrimitiveSceneProxy.h"
#include "Templates/Casts.h"

namespace
{
	constexpr int32 MaxSegments = 1024;
	constexpr int32 MaxIterations = 64;
	// Substeps in one frame at most (a long frame does not stall the game).
	constexpr int32 MaxSubsteps = 64;
}

UCableComponent::UCableComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = true;
	SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void UCableComponent::SetAttachEndTo(AActor* Actor, FName ComponentProperty, FName SocketName)
{
	AttachEndToActor = Actor;
	AttachEndToComponentName = ComponentProperty;
	AttachEndToComponent = nullptr;
	AttachEndToSocketName = SocketName;
}

void UCableComponent::SetAttachEndToComponent(USceneComponent* Component, FName SocketName)
{
	AttachEndToComponent = Component;
	AttachEndToActor = Component ? Component->GetOwner() : nullptr;
	AttachEndToComponentName = NAME_None;
	AttachEndToSocketName = SocketName;
}

AActor* UCableComponent::GetAttachedActor() const
{
	return AttachEndToActor.Get();
}

USceneComponent* UCableComponent::GetAttachedComponent() const
{
	if (USceneComponent* Component = AttachEndToComponent.Get())
	{
		return Component;
	}
	AActor* Actor = AttachEndToActor.Get();
	if (Actor == nullptr)
	{
		return nullptr;
	}
	if (!AttachEndToComponentName.IsNone())
	{
		for (UActorComponent* Component : Actor->GetComponents())
		{
			USceneComponent* Scene = Cast<USceneComponent>(Component);
			if (Scene && Scene->GetFName() == AttachEndToComponentName)
			{
				return Scene;
			}
		}
	}
	return Actor->GetRootComponent();
}

FVector UCableComponent::GetEndWorldLocation() const
{
	if (const USceneComponent* End = GetAttachedComponent())
	{
		return End->GetSocketTransform(AttachEndToSocketName, RTS_World).TransformPosition(EndLocation);
	}
	return GetComponentTransform().TransformPosition(EndLocation);
}

void UCableComponent::ResetParticles()
{
	const int32 Segments = FMath::Clamp(NumSegments, 1, MaxSegments);
	Particles.SetNum(Segments + 1);
	const FVector Start = GetComponentLocation();
	const FVector End = GetEndWorldLocation();
	for (int32 i = 0; i <= Segments; ++i)
	{
		FCableParticle& P = Particles[i];
		P.Position = FMath::Lerp(Start, End, double(i) / Segments);
		P.OldPosition = P.Position;
		P.bFree = !((i == 0 && bAttachStart) || (i == Segments && bAttachEnd));
	}
	++SimulationRevision;
	UpdateBounds();
}

void UCableComponent::OnRegister()
{
	UMeshComponent::OnRegister();
	ResetParticles();
}

void UCableComponent::VerletIntegrate(float InSubstepTime, const FVector& Gravity)
{
	const FVector Acceleration = Gravity + CableForce;
	const double Step2 = double(InSubstepTime) * InSubstepTime;
	for (FCableParticle& P : Particles)
	{
		if (P.bFree)
		{
			const FVector Velocity = P.Position - P.OldPosition;
			P.OldPosition = P.Position;
			P.Position = P.Position + Velocity + Acceleration * Step2;
		}
	}
}

void UCableComponent::SolveConstraints()
{
	const int32 Segments = Particles.Num() - 1;
	const double Rest = double(FMath::Max(CableLength, 0.f)) / FMath::Max(Segments, 1);
	auto Satisfy = [](FCableParticle& A, FCableParticle& B, double Desired)
	{
		const FVector Delta = B.Position - A.Position;
		const double Current = Delta.Size();
		if (Current <= UE_KINDA_SMALL_NUMBER)
		{
			return;
		}
		const FVector Correction = Delta * ((Current - Desired) / Current);
		if (A.bFree && B.bFree)
		{
			A.Position += Correction * 0.5;
			B.Position -= Correction * 0.5;
		}
		else if (A.bFree)
		{
			A.Position += Correction;
		}
		else if (B.bFree)
		{
			B.Position -= Correction;
		}
	};
	const int32 Iterations = FMath::Clamp(SolverIterations, 1, MaxIterations);
	for (int32 Iteration = 0; Iteration < Iterations; ++Iteration)
	{
		for (int32 i = 0; i < Segments; ++i)
		{
			Satisfy(Particles[i], Particles[i + 1], Rest);
		}
		if (bEnableStiffness)
		{
			for (int32 i = 0; i + 2 <= Segments; ++i)
			{
				Satisfy(Particles[i], Particles[i + 2], Rest * 2.0);
			}
		}
	}
}

void UCableComponent::CollideParticles()
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	FCollisionQueryParams Params(SCENE_QUERY_STAT(CableCollision), false, GetOwner());
	const FCollisionShape Sphere = FCollisionShape::MakeSphere(FMath::Max(CableWidth * 0.5f, 0.5f));
	for (FCableParticle& P : Particles)
	{
		if (!P.bFree)
		{
			continue;
		}
		FHitResult Hit;
		if (World->SweepSingleByChannel(Hit, P.OldPosition, P.Position, FQuat::Identity, ECC_WorldDynamic, Sphere, Params) && Hit.bBlockingHit)
		{
			// Stop at the contact, keep a little of the sliding motion.
			const FVector Slide = FVector::VectorPlaneProject(P.Position - Hit.Location, Hit.ImpactNormal) * (1.0 - CollisionFriction);
			P.Position = (Hit.bStartPenetrating ? P.OldPosition + Hit.Normal * Hit.PenetrationDepth : Hit.Location) + Slide;
			P.OldPosition = Hit.bStartPenetrating ? P.Position : Hit.Location;
		}
	}
}

void UCableComponent::SimulateCable(float DeltaTime)
{
	if (Particles.Num() != FMath::Clamp(NumSegments, 1, MaxSegments) + 1)
	{
		ResetParticles();
	}
	if (!FMath::IsFinite(DeltaTime) || DeltaTime <= 0.f)
	{
		return;
	}
	const int32 Last = Particles.Num() - 1;
	// The held ends follow their anchors.
	Particles[0].bFree = !bAttachStart;
	Particles[Last].bFree = !bAttachEnd;
	if (bAttachStart)
	{
		Particles[0].Position = Particles[0].OldPosition = GetComponentLocation();
	}
	if (bAttachEnd)
	{
		Particles[Last].Position = Particles[Last].OldPosition = GetEndWorldLocation();
	}
	const UWorld* World = GetWorld();
	const AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr;
	const double GravityZ = Settings ? Settings->GetGravityZ() : -980.0;
	const FVector Gravity(0, 0, GravityZ * CableGravityScale);
	const float Step = FMath::Max(SubstepTime, 0.001f);
	TimeRemainder += DeltaTime;
	int32 Substeps = 0;
	if (!bUseSubstepping)
	{
		VerletIntegrate(DeltaTime, Gravity);
		SolveConstraints();
		if (bEnableCollision)
		{
			CollideParticles();
		}
		TimeRemainder = 0.f;
	}
	while (bUseSubstepping && TimeRemainder >= Step && Substeps < MaxSubsteps)
	{
		VerletIntegrate(Step, Gravity);
		SolveConstraints();
		if (bEnableCollision)
		{
			CollideParticles();
		}
		TimeRemainder -= Step;
		++Substeps;
	}
	if (Substeps == MaxSubsteps)
	{
		TimeRemainder = 0.f;
	}
	++SimulationRevision;
	UpdateBounds();
}

void UCableComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	UMeshComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
	SimulateCable(DeltaTime);
}

void UCableComponent::GetCableParticleLocations(TArray<FVector>& Locations) const
{
	Locations.Reset();
	for (const FCableParticle& P : Particles)
	{
		Locations.Add(P.Position);
	}
}

FBoxSphereBounds UCableComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	(void)LocalToWorld;
	FBox Box(ForceInit);
	for (const FCableParticle& P : Particles)
	{
		Box += P.Position;
	}
	if (!Box.IsValid)
	{
		return FBoxSphereBounds(GetComponentLocation(), FVector::ZeroVector, 0);
	}
	// Particles are kept in world space.
	return FBoxSphereBounds(Box.ExpandBy(CableWidth * 0.5));
}

FPrimitiveSceneProxy* UCableComponent::CreateSceneProxy()
{
	ProxyRevision = SimulationRevision;
	const int32 Sides = FMath::Clamp(NumSides, 3, 64);
	if (Particles.Num() < 2)
	{
		return nullptr;
	}
	// A tube around the particles in the component's space.
	const FTransform ToLocal = GetComponentTransform().Inverse();
	TSharedPtr<FRenderMeshData> Mesh = MakeShared<FRenderMeshData>();
	const float Radius = FMath::Max(CableWidth * 0.5f, 0.01f);
	float Along = 0.f;
	for (int32 i = 0; i < Particles.Num(); ++i)
	{
		const FVector P = Particles[i].Position;
		const FVector Next = Particles[FMath::Min(i + 1, Particles.Num() - 1)].Position;
		const FVector Prev = Particles[FMath::Max(i - 1, 0)].Position;
		FVector Forward = (Next - Prev).GetSafeNormal();
		if (Forward.IsNearlyZero())
		{
			Forward = FVector::ForwardVector;
		}
		const FVector Helper = FMath::Abs(Forward.Z) < 0.9 ? FVector::UpVector : FVector::RightVector;
		const FVector Right = FVector::CrossProduct(Helper, Forward).GetSafeNormal();
		const FVector Up = FVector::CrossProduct(Forward, Right);
		if (i > 0)
		{
			Along += float((P - Prev).Size());
		}
		for (int32 s = 0; s <= Sides; ++s)
		{
			const double A = 2.0 * UE_PI * s / Sides;
			const FVector Normal = Right * FMath::Cos(A) + Up * FMath::Sin(A);
			Mesh->Positions.Add(FVector3f(ToLocal.TransformPosition(P + Normal * Radius)));
			Mesh->Normals.Add(FVector3f(ToLocal.TransformVectorNoScale(Normal)));
			Mesh->UVs[0].Add(FVector2f(float(s) / Sides, CableLength > 0 ? Along / CableLength * TileMaterial : 0.f));
		}
	}
	const uint32 Row = uint32(Sides + 1);
	for (int32 i = 0; i + 1 < Particles.Num(); ++i)
	{
		for (int32 s = 0; s < Sides; ++s)
		{
			const uint32 A = uint32(i) * Row + uint32(s);
			const uint32 B = A + 1;
			const uint32 C = A + Row;
			const uint32 D = B + Row;
			// Fronts face outwards ((B - A) ^ (C - A) along the normal).
			const FVector3f Face = FVector3f::CrossProduct(Mesh->Positions[B] - Mesh->Positions[A], Mesh->Positions[C] - Mesh->Positions[A]);
			if (FVector3f::DotProduct(Face, Mesh->Normals[A]) >= 0.f)
			{
				Mesh->Indices.Append({A, B, C, B, D, C});
			}
			else
			{
				Mesh->Indices.Append({A, C, B, B, C, D});
			}
		}
	}
	FPrimitiveSceneProxy* Proxy = new FPrimitiveSceneProxy(this);
	Proxy->SetMeshData(Mesh);
	Proxy->SetMaterials(GetMaterials());
	return Proxy;
}

bool UCableComponent::IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const
{
	return ProxyRevision != SimulationRevision || Proxy.GetMaterial(0) != GetMaterial(0);
}
