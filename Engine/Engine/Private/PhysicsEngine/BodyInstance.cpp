#include "PhysicsEngine/BodyInstance.h"

#include "Collision/TriangleMeshBVH.h"
#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PhysicsEngine/BodySetup.h"
#include "PhysicsEngine/PhysScene.h"
#include "RigidBodyWorld.h"

DEFINE_LOG_CATEGORY_STATIC(LogBodyInstance, Log, All);

namespace
{
	// Kilograms per cubic centimetre (water), and the power the engine's masses are raised to so that
	// large bodies are not too heavy to push around.
	constexpr double Density = 0.001;
	constexpr double MassExponent = 0.75;

	uint32 BlockMaskOf(const UPrimitiveComponent* Component)
	{
		uint32 Mask = 0;
		for (int32 Channel = 0; Channel < 32; ++Channel)
		{
			if (Component->GetCollisionResponseToChannel(static_cast<ECollisionChannel>(Channel)) == ECR_Block)
			{
				Mask |= 1u << Channel;
			}
		}
		return Mask;
	}
}

bool FBodyInstance::SimulatesHere(const UPrimitiveComponent* Component)
{
	const AActor* Owner = Component->GetOwner();
	return Component->IsMovable() && Component->IsPhysicsCollisionEnabled() && (Owner == nullptr || Owner->HasAuthority());
}

FBodyInstance::FBodyInstance()
	: bSimulatePhysics(false)
	, bOverrideMass(false)
	, bEnableGravity(true)
	, bUseCCD(false)
	, bUpdateKinematicFromSimulation(false)
	, bNotifyRigidBodyCollision(false)
	, bStartAwake(true)
{
}

FBodyInstance::FBodyInstance(const FBodyInstance& Other)
	: FBodyInstance()
{
	*this = Other;
}

FBodyInstance& FBodyInstance::operator=(const FBodyInstance& Other)
{
	if (this != &Other)
	{
		bSimulatePhysics = Other.bSimulatePhysics;
		bOverrideMass = Other.bOverrideMass;
		bEnableGravity = Other.bEnableGravity;
		bUseCCD = Other.bUseCCD;
		bUpdateKinematicFromSimulation = Other.bUpdateKinematicFromSimulation;
		bNotifyRigidBodyCollision = Other.bNotifyRigidBodyCollision;
		bStartAwake = Other.bStartAwake;
		MassInKgOverride = Other.MassInKgOverride;
		LinearDamping = Other.LinearDamping;
		AngularDamping = Other.AngularDamping;
		MaxDepenetrationVelocity = Other.MaxDepenetrationVelocity;
	}
	return *this;
}

FBodyInstance::~FBodyInstance()
{
	TermBody();
}

bool FBodyInstance::IsValidBodyInstance() const
{
	return Scene != nullptr && BodyHandle >= 0;
}

bool FBodyInstance::IsDynamic() const
{
	return IsValidBodyInstance() && Scene->GetBodies().IsDynamic(BodyHandle);
}

bool FBodyInstance::IsInstanceSimulatingPhysics() const
{
	return bSimulatePhysics && IsDynamic();
}

bool FBodyInstance::IsInstanceAwake() const
{
	return IsValidBodyInstance() && Scene->GetBodies().IsAwake(BodyHandle);
}

void FBodyInstance::WakeInstance()
{
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().WakeUp(BodyHandle);
	}
}

void FBodyInstance::PutInstanceToSleep()
{
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().PutToSleep(BodyHandle);
	}
}

FTransform FBodyInstance::GetUnrealWorldTransform() const
{
	if (IsValidBodyInstance())
	{
		return Scene->GetBodies().GetTransform(BodyHandle);
	}
	const UPrimitiveComponent* Owner = OwnerComponent.Get();
	return Owner != nullptr ? Owner->GetComponentTransform() : FTransform::Identity;
}

FVector FBodyInstance::GetUnrealWorldVelocity() const
{
	return IsValidBodyInstance() ? Scene->GetBodies().GetLinearVelocity(BodyHandle) : PendingLinearVelocity;
}

FVector FBodyInstance::GetUnrealWorldAngularVelocityInRadians() const
{
	if (!IsValidBodyInstance())
	{
		return FVector::ZeroVector;
	}
	const FVector Deg = Scene->GetBodies().GetAngularVelocityDeg(BodyHandle);
	return FVector(FMath::DegreesToRadians(Deg.X), FMath::DegreesToRadians(Deg.Y), FMath::DegreesToRadians(Deg.Z));
}

void FBodyInstance::SetLinearVelocity(const FVector& NewVel, bool bAddToCurrent)
{
	const FVector V = bAddToCurrent ? GetUnrealWorldVelocity() + NewVel : NewVel;
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().SetLinearVelocity(BodyHandle, V);
	}
	else
	{
		PendingLinearVelocity = V;
	}
}

void FBodyInstance::SetAngularVelocityInRadians(const FVector& NewAngVel, bool bAddToCurrent)
{
	if (!IsValidBodyInstance())
	{
		return;
	}
	const FVector V = bAddToCurrent ? GetUnrealWorldAngularVelocityInRadians() + NewAngVel : NewAngVel;
	Scene->GetBodies().SetAngularVelocityDeg(BodyHandle, FVector(FMath::RadiansToDegrees(V.X), FMath::RadiansToDegrees(V.Y), FMath::RadiansToDegrees(V.Z)));
}

void FBodyInstance::AddImpulse(const FVector& Impulse, bool bVelChange)
{
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().AddImpulse(BodyHandle, Impulse, bVelChange);
	}
}

void FBodyInstance::AddImpulseAtPosition(const FVector& Impulse, const FVector& Position)
{
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().AddImpulseAtLocation(BodyHandle, Impulse, Position);
	}
}

void FBodyInstance::AddForce(const FVector& Force, bool bAccelChange)
{
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().AddForce(BodyHandle, Force, bAccelChange);
	}
}

void FBodyInstance::AddTorqueInRadians(const FVector& Torque)
{
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().AddTorqueRad(BodyHandle, Torque);
	}
}

float FBodyInstance::GetBodyMass() const
{
	if (bOverrideMass)
	{
		return MassInKgOverride;
	}
	return ShapeVolume > 0.0 ? static_cast<float>(FMath::Pow(ShapeVolume * Density, MassExponent)) : 0.f;
}

void FBodyInstance::SetMassOverride(float MassInKg, bool bNewOverrideMass)
{
	bOverrideMass = bNewOverrideMass;
	if (MassInKg > 0.f && FMath::IsFinite(MassInKg))
	{
		MassInKgOverride = MassInKg;
	}
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().SetMass(BodyHandle, FMath::Max(GetBodyMass(), 0.001f));
	}
}

void FBodyInstance::SetEnableGravity(bool bGravityEnabled)
{
	bEnableGravity = bGravityEnabled;
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().SetGravityEnabled(BodyHandle, bGravityEnabled);
	}
}

void FBodyInstance::SetUseCCD(bool bInUseCCD)
{
	bUseCCD = bInUseCCD;
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().SetContinuousCollision(BodyHandle, bInUseCCD);
	}
}

void FBodyInstance::SetLinearDamping(float InDamping)
{
	LinearDamping = InDamping;
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().SetDamping(BodyHandle, LinearDamping, AngularDamping);
	}
}

void FBodyInstance::SetAngularDamping(float InDamping)
{
	AngularDamping = InDamping;
	if (IsValidBodyInstance())
	{
		Scene->GetBodies().SetDamping(BodyHandle, LinearDamping, AngularDamping);
	}
}

UPrimitiveComponent* FBodyInstance::GetOwnerComponent() const
{
	return OwnerComponent.Get();
}

FBodyInstance* FBodyInstance::GetWeldParent() const
{
	UPrimitiveComponent* Root = WeldRoot.Get();
	return Root != nullptr ? &Root->BodyInstance : nullptr;
}

bool FBodyInstance::GatherSetupShapes(const UPrimitiveComponent* Component, const FTransform& Frame, TArray<FRigidBodyShape>& OutShapes)
{
	const UBodySetup* Setup = const_cast<UPrimitiveComponent*>(Component)->GetBodySetup();
	if (Setup == nullptr || Setup->GetCollisionTraceFlag() == CTF_UseComplexAsSimple || Setup->AggGeom.GetElementCount() == 0)
	{
		return false;
	}
	// Elements are in the component's space: placed by its transform, sized by its scale.
	const FTransform& ToWorld = Component->GetComponentTransform();
	const FVector Scale = ToWorld.GetScale3D().GetAbs();
	auto Place = [&](FRigidBodyShape& Shape, const FTransform& Element)
	{
		const FVector Center = ToWorld.TransformPosition(Element.GetLocation());
		const FQuat Rotation = ToWorld.GetRotation() * Element.GetRotation();
		Shape.Local = FTransform(Frame.GetRotation().Inverse() * Rotation, Frame.InverseTransformPositionNoScale(Center));
	};
	const int32 Before = OutShapes.Num();
	for (const FKBoxElem& Box : Setup->AggGeom.BoxElems)
	{
		FRigidBodyShape& S = OutShapes.AddDefaulted_GetRef();
		S.Kind = FRigidBodyShape::EKind::Box;
		S.HalfExtents = FVector(Box.X, Box.Y, Box.Z) * 0.5 * Scale;
		Place(S, Box.GetTransform());
	}
	for (const FKSphereElem& Sphere : Setup->AggGeom.SphereElems)
	{
		FRigidBodyShape& S = OutShapes.AddDefaulted_GetRef();
		S.Kind = FRigidBodyShape::EKind::Sphere;
		S.Radius = Sphere.Radius * Scale.GetMax();
		Place(S, Sphere.GetTransform());
	}
	for (const FKSphylElem& Sphyl : Setup->AggGeom.SphylElems)
	{
		FRigidBodyShape& S = OutShapes.AddDefaulted_GetRef();
		S.Kind = FRigidBodyShape::EKind::Capsule;
		S.Radius = Sphyl.Radius * FMath::Max(Scale.X, Scale.Y);
		S.HalfHeight = Sphyl.Length * 0.5 * Scale.Z + S.Radius;
		Place(S, Sphyl.GetTransform());
	}
	for (const FKConvexElem& Convex : Setup->AggGeom.ConvexElems)
	{
		FRigidBodyShape& S = OutShapes.AddDefaulted_GetRef();
		S.Kind = FRigidBodyShape::EKind::Convex;
		for (const FVector& P : Convex.VertexData)
		{
			S.Points.Add(Frame.InverseTransformPositionNoScale(ToWorld.TransformPosition(Convex.GetTransform().TransformPosition(P))));
		}
		S.Local = FTransform::Identity;
	}
	return OutShapes.Num() > Before;
}

void FBodyInstance::GatherShapes(const UPrimitiveComponent* Component, const FTransform& Frame, TArray<FRigidBodyShape>& OutShapes)
{
	if (GatherSetupShapes(Component, Frame, OutShapes))
	{
		return;
	}
	FPrimitiveCollisionGeometry Geo;
	if (!Component->GetCollisionGeometry(false, Geo))
	{
		return;
	}
	auto Place = [&Frame](FRigidBodyShape& Shape, const FVector& Center, const FQuat& Rotation)
	{
		Shape.Local = FTransform(Frame.GetRotation().Inverse() * Rotation, Frame.InverseTransformPositionNoScale(Center));
	};
	FRigidBodyShape Shape;
	switch (Geo.Kind)
	{
	case FPrimitiveCollisionGeometry::EKind::Box:
		Shape.Kind = FRigidBodyShape::EKind::Box;
		Shape.HalfExtents = Geo.BoxExtent.GetAbs();
		Place(Shape, Geo.Center, Geo.Rotation);
		break;
	case FPrimitiveCollisionGeometry::EKind::Sphere:
		Shape.Kind = FRigidBodyShape::EKind::Sphere;
		Shape.Radius = FMath::Abs(Geo.Radius);
		Place(Shape, Geo.Center, Geo.Rotation);
		break;
	case FPrimitiveCollisionGeometry::EKind::Capsule:
		Shape.Kind = FRigidBodyShape::EKind::Capsule;
		Shape.Radius = FMath::Abs(Geo.Radius);
		Shape.HalfHeight = FMath::Max(FMath::Abs(Geo.HalfHeight), Shape.Radius);
		Place(Shape, Geo.Center, Geo.Rotation);
		break;
	case FPrimitiveCollisionGeometry::EKind::TriangleMesh:
	{
		if (Geo.Mesh == nullptr || Geo.Mesh->IsEmpty())
		{
			return;
		}
		Shape.Kind = FRigidBodyShape::EKind::TriangleMesh;
		const int32 NumTris = FMath::Min(Geo.Mesh->NumTriangles(), FRigidBodyWorld::MaxMeshTriangles);
		Shape.Points.Reserve(NumTris * 3);
		Shape.Indices.Reserve(NumTris * 3);
		for (int32 T = 0; T < NumTris; ++T)
		{
			FVector A, B, C;
			Geo.Mesh->GetTriangle(T, A, B, C);
			for (const FVector& P : {A, B, C})
			{
				Shape.Indices.Add(Shape.Points.Num());
				Shape.Points.Add(Frame.InverseTransformPositionNoScale(Geo.MeshToWorld.TransformPosition(P)));
			}
		}
		Shape.Local = FTransform::Identity;
		break;
	}
	case FPrimitiveCollisionGeometry::EKind::None:
	default:
		return;
	}
	OutShapes.Add(MoveTemp(Shape));
}

double FBodyInstance::ShapesVolume(const TArray<FRigidBodyShape>& Shapes)
{
	double Volume = 0.0;
	for (const FRigidBodyShape& S : Shapes)
	{
		switch (S.Kind)
		{
		case FRigidBodyShape::EKind::Box: Volume += 8.0 * S.HalfExtents.X * S.HalfExtents.Y * S.HalfExtents.Z; break;
		case FRigidBodyShape::EKind::Sphere: Volume += 4.0 / 3.0 * UE_DOUBLE_PI * S.Radius * S.Radius * S.Radius; break;
		case FRigidBodyShape::EKind::Capsule:
			Volume += 4.0 / 3.0 * UE_DOUBLE_PI * S.Radius * S.Radius * S.Radius + UE_DOUBLE_PI * S.Radius * S.Radius * 2.0 * FMath::Max(S.HalfHeight - S.Radius, 0.0);
			break;
		case FRigidBodyShape::EKind::Convex:
		case FRigidBodyShape::EKind::TriangleMesh:
		{
			// The bounding box of the points stands for a hull's volume.
			FBox Box(ForceInit);
			for (const FVector& P : S.Points)
			{
				Box += P;
			}
			if (Box.IsValid)
			{
				const FVector Size = Box.GetSize();
				Volume += Size.X * Size.Y * Size.Z;
			}
			break;
		}
		}
	}
	return Volume;
}

void FBodyInstance::InitBody(UPrimitiveComponent* Component, FPhysScene* InScene)
{
	TermBody();
	if (Component == nullptr || InScene == nullptr || !Component->IsCollisionEnabled())
	{
		return;
	}
	OwnerComponent = Component;
	const FTransform& ComponentToWorld = Component->GetComponentTransform();
	const FTransform Frame(ComponentToWorld.GetRotation(), ComponentToWorld.GetLocation());
	FRigidBodyDesc Desc;
	Desc.Transform = Frame;
	GatherShapes(Component, Frame, Desc.Shapes);
	// The shapes of the components welded into this body.
	TArray<USceneComponent*> Children;
	Component->GetChildrenComponents(true, Children);
	for (USceneComponent* Child : Children)
	{
		UPrimitiveComponent* Prim = Cast<UPrimitiveComponent>(Child);
		if (Prim != nullptr && Prim->BodyInstance.WeldRoot.Get() == Component && Prim->IsRegistered() && Prim->IsCollisionEnabled())
		{
			GatherShapes(Prim, Frame, Desc.Shapes);
		}
	}
	if (Desc.Shapes.Num() == 0)
	{
		OwnerComponent = nullptr;
		return;
	}
	ShapeVolume = ShapesVolume(Desc.Shapes);
	const bool bSimulate = bSimulatePhysics && SimulatesHere(Component);
	Desc.Motion = bSimulate ? FRigidBodyDesc::EMotion::Dynamic : (Component->IsMovable() ? FRigidBodyDesc::EMotion::Kinematic : FRigidBodyDesc::EMotion::Static);
	Desc.MassKg = FMath::Max(GetBodyMass(), 0.001f);
	Desc.LinearDamping = LinearDamping;
	Desc.AngularDamping = AngularDamping;
	Desc.bGravity = bEnableGravity;
	Desc.bContinuousCollision = bUseCCD;
	Desc.bStartAwake = bStartAwake;
	Desc.Channel = static_cast<uint8>(FMath::Clamp(static_cast<int32>(Component->GetCollisionObjectType()), 0, 31));
	// Query-only bodies exist (a joint may hold on to them) but touch nothing.
	Desc.BlockMask = Component->IsPhysicsCollisionEnabled() ? BlockMaskOf(Component) : 0u;
	const FRigidBodyHandle Handle = InScene->GetBodies().AddBody(Desc);
	if (Handle == InvalidRigidHandle)
	{
		UE_LOG(LogBodyInstance, Warning, TEXT("%s: no body could be made from its collision"), *Component->GetName());
		OwnerComponent = nullptr;
		return;
	}
	Scene = InScene;
	BodyHandle = Handle;
	BodyScale = ComponentToWorld.GetScale3D();
	Desc.UserData = static_cast<uint64>(Handle);
	Scene->AddBody(this);
	if (bSimulate && !PendingLinearVelocity.IsZero())
	{
		Scene->GetBodies().SetLinearVelocity(BodyHandle, PendingLinearVelocity);
	}
	PendingLinearVelocity = FVector::ZeroVector;
}

void FBodyInstance::TermBody()
{
	FPhysScene* OldScene = Scene;
	const int32 OldHandle = BodyHandle;
	Scene = nullptr;
	BodyHandle = -1;
	if (OldScene != nullptr && OldHandle >= 0)
	{
		// Out of the simulation first: joints told about it then see the body gone.
		OldScene->GetBodies().RemoveBody(OldHandle);
		OldScene->RemoveBody(OldHandle, this);
	}
}
