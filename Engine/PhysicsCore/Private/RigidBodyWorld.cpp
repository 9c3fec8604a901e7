/*
 * Runs a Bullet physics world behind plain handles, so callers never hold a Bullet object. Bodies
 * and joints are built from descriptions, checked, added to the world and kept in two maps that
 * own them; methods look the handle up and mostly do nothing, or return a neutral value, when it
 * is unknown. Lengths are converted between centimetres and metres, and angles between degrees and
 * radians, at this border. Step measures how kinematic bodies were moved since the last step, runs
 * the sub-steps and then rebuilds the contact list from Bullet's manifolds. Removal has a fixed
 * order: joints first, then the bodies they refer to.
 */
#include "RigidBodyWorld.h"

#include "HAL/PlatformTime.h"
#include "Misc/IntervalLog.h"
#include "Misc/LimitSetting.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <memory>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogRigidBodies, Log, All);

namespace
{
	// Bullet works in metres; the engine in centimetres.
	constexpr double MetresPerUnit = 0.01;
	constexpr double UnitsPerMetre = 100.0;

	// Scales lengths, and with them velocities, impulses and forces, whose units each hold one
	// length: 250 cm becomes 2.5 m. Torque holds length squared and angular velocity holds none,
	// so those go through Plain instead.
	btVector3 ToBt(const FVector& V) { return btVector3(btScalar(V.X * MetresPerUnit), btScalar(V.Y * MetresPerUnit), btScalar(V.Z * MetresPerUnit)); }
	FVector FromBt(const btVector3& V) { return FVector(V.x(), V.y(), V.z()) * UnitsPerMetre; }
	btQuaternion ToBt(const FQuat& Q) { return btQuaternion(btScalar(Q.X), btScalar(Q.Y), btScalar(Q.Z), btScalar(Q.W)); }
	FQuat FromBt(const btQuaternion& Q) { return FQuat(Q.x(), Q.y(), Q.z(), Q.w()); }
	btTransform ToBt(const FTransform& T)
	{
		// Bullet expects unit quaternions, so a copy is normalized. Only rotation and location are
		// carried over; the transform's scale is dropped.
		FQuat R = T.GetRotation();
		R.Normalize();
		return btTransform(ToBt(R), ToBt(T.GetLocation()));
	}
	FTransform FromBt(const btTransform& T) { return FTransform(FromBt(T.getRotation()), FromBt(T.getOrigin())); }
	btVector3 Plain(const FVector& V) { return btVector3(btScalar(V.X), btScalar(V.Y), btScalar(V.Z)); }

	// The check on the quaternion's length refuses an all-zero rotation, which is finite but
	// cannot be normalized into a direction.
	bool IsFiniteTransform(const FTransform& T)
	{
		const FVector L = T.GetLocation();
		const FQuat Q = T.GetRotation();
		return FMath::IsFinite(L.X) && FMath::IsFinite(L.Y) && FMath::IsFinite(L.Z) && FMath::IsFinite(Q.X) && FMath::IsFinite(Q.Y) && FMath::IsFinite(Q.Z) &&
			FMath::IsFinite(Q.W) && Q.SizeSquared() > 1e-12;
	}

	// Bodies, shapes and joints refused come by the thousand from a hostile scene: a line an interval.
	const TLimitSetting<double> RefusalLogIntervalSeconds(TEXT("/Script/Engine.PhysicsSettings"), TEXT("RefusalLogIntervalSeconds"), 1.0, 0.0, 3600.0);

	bool IsPositive(double V) { return FMath::IsFinite(V) && V > 0.0; }
	// Infinities count as well as NaN, so setters that ask this refuse both.
	bool HasNaN(const FVector& V) { return !FMath::IsFinite(V.X) || !FMath::IsFinite(V.Y) || !FMath::IsFinite(V.Z); }
}

// Holds everything that touches Bullet. Members are destroyed in reverse order, so the maps go
// before World, and World before the solver, broadphase, dispatcher and configuration it points
// to. Keep that order when adding members.
struct FRigidBodyWorld::FImpl
{
	// Owns a body with all the memory Bullet refers to by raw pointer: the body points to the
	// compound, the compound to its children, and mesh children to their arrays. None of it may be
	// freed while the body is in the world.
	struct FBody
	{
		std::unique_ptr<btRigidBody> Body;
		std::unique_ptr<btCompoundShape> Compound;
		std::vector<std::unique_ptr<btCollisionShape>> Children;
		// Triangle data that Bullet's mesh shapes point into.
		std::vector<std::unique_ptr<btTriangleIndexVertexArray>> MeshArrays;
		std::vector<std::unique_ptr<std::vector<btScalar>>> MeshVertices;
		std::vector<std::unique_ptr<std::vector<int>>> MeshIndices;
		FRigidBodyDesc::EMotion Motion = FRigidBodyDesc::EMotion::Static;
		uint64 UserData = 0;
		double Mass = 0.0;
		bool bGravity = true;
		// A kinematic body's place at the end of the last step and its velocity over that step
		// (Bullet works it out per sub-step, and our moves land between steps).
		btTransform StepStart = btTransform::getIdentity();
		btVector3 KinematicLinear{0, 0, 0};
		btVector3 KinematicAngular{0, 0, 0};
	};
	struct FJoint
	{
		std::unique_ptr<btGeneric6DofSpring2Constraint> Constraint;
		FRigidBodyHandle A = InvalidRigidHandle;
		FRigidBodyHandle B = InvalidRigidHandle;
	};

	// The broadphase keeps a pair only when the bodies' filters let them meet and one of them moves
	// by the simulation: static and kinematic bodies among themselves have nothing to resolve, so
	// bodies that stand together (a crowd of characters on one spot) cost no pair and no contact.
	struct FMovingPairsOnly final : btOverlapFilterCallback
	{
		bool needBroadphaseCollision(btBroadphaseProxy* A, btBroadphaseProxy* B) const override
		{
			// Both sides must agree. If A is on channel 1 (bit 2) and B's mask lacks that bit, the
			// pair is dropped even if A's mask accepts B.
			if ((A->m_collisionFilterGroup & B->m_collisionFilterMask) == 0 || (B->m_collisionFilterGroup & A->m_collisionFilterMask) == 0)
			{
				return false;
			}
			const btCollisionObject* ObjectA = static_cast<const btCollisionObject*>(A->m_clientObject);
			const btCollisionObject* ObjectB = static_cast<const btCollisionObject*>(B->m_clientObject);
			// A proxy without an object cannot be judged by motion, so its pair is kept.
			return ObjectA == nullptr || ObjectB == nullptr || !ObjectA->isStaticOrKinematicObject() || !ObjectB->isStaticOrKinematicObject();
		}
	};

	btDefaultCollisionConfiguration Configuration;
	btCollisionDispatcher Dispatcher{&Configuration};
	btDbvtBroadphase Broadphase;
	btSequentialImpulseConstraintSolver Solver;
	FMovingPairsOnly PairFilter;
	// Takes the addresses of the members above, which therefore have to be declared before it.
	btDiscreteDynamicsWorld World{&Dispatcher, &Broadphase, &Solver, &Configuration};
	TMap<FRigidBodyHandle, TUniquePtr<FBody>> Bodies;
	TMap<FRigidJointHandle, TUniquePtr<FJoint>> Joints;
	// Handles count up and those of removed bodies are not given out again, so an old handle finds
	// nothing rather than a newer body.
	FRigidBodyHandle NextBody = 1;
	FRigidJointHandle NextJoint = 1;
	btVector3 Gravity;
	FIntervalLog Refusals;

	// Says a refusal if its interval is over, counting those held back since the last line; a step
	// says the count of those still held once the interval is over.
	void SayRefused(const FString& What)
	{
		int32 Held = 0;
		if (Refusals.Say(FPlatformTime::Seconds(), RefusalLogIntervalSeconds.Get(), Held))
		{
			UE_LOG(LogRigidBodies, Warning, TEXT("%s was refused%s"), *What, Held > 0 ? *FString::Printf(TEXT(" (%d more refused since the last line)"), Held) : TEXT(""));
		}
	}

	// Step calls this before it checks its time, so the count held back at the end of a burst is
	// still logged when no further refusal comes.
	void SayRefusalsOverdue()
	{
		int32 Held = 0;
		double Seconds = 0.0;
		if (Refusals.TakeOverdue(FPlatformTime::Seconds(), RefusalLogIntervalSeconds.Get(), Held, Seconds))
		{
			UE_LOG(LogRigidBodies, Warning, TEXT("%d more bodies, shapes or joints were refused in the last %.1f seconds"), Held, Seconds);
		}
	}

	// The pointer is to the heap object, not into the map, so it stays good when other bodies are
	// added and until this one is removed.
	FBody* Find(FRigidBodyHandle Handle) const
	{
		const TUniquePtr<FBody>* Found = Bodies.Find(Handle);
		return Found != nullptr ? Found->Get() : nullptr;
	}

	btRigidBody* FindBody(FRigidBodyHandle Handle) const
	{
		FBody* B = Find(Handle);
		return B != nullptr ? B->Body.get() : nullptr;
	}

	// One Bullet shape for a description; null for bad sizes.
	btCollisionShape* MakeShape(FBody& Body, const FRigidBodyShape& S, bool bMovesBySimulation)
	{
		// The returned shape belongs to the caller, while mesh data is stored in Body. AddBody
		// passes true for bMovesBySimulation for kinematic bodies too, so only static bodies get
		// real triangle meshes.
		switch (S.Kind)
		{
		case FRigidBodyShape::EKind::Box:
			// IsPositive refuses zero, negative and non-finite sizes alike.
			if (!IsPositive(S.HalfExtents.X) || !IsPositive(S.HalfExtents.Y) || !IsPositive(S.HalfExtents.Z))
			{
				return nullptr;
			}
			return new btBoxShape(ToBt(S.HalfExtents));
		case FRigidBodyShape::EKind::Sphere:
			return IsPositive(S.Radius) ? new btSphereShape(btScalar(S.Radius * MetresPerUnit)) : nullptr;
		case FRigidBodyShape::EKind::Capsule:
		{
			if (!IsPositive(S.Radius) || !FMath::IsFinite(S.HalfHeight))
			{
				return nullptr;
			}
			// HalfHeight includes the round caps, while Bullet wants the distance between the cap
			// centres. Half height 88 and radius 34 give 2 * (88 - 34) = 108 cm, or 1.08 m. A half
			// height below the radius gives 0, which is a sphere.
			const double Cylinder = FMath::Max(2.0 * (S.HalfHeight - S.Radius), 0.0);
			return new btCapsuleShapeZ(btScalar(S.Radius * MetresPerUnit), btScalar(Cylinder * MetresPerUnit));
		}
		case FRigidBodyShape::EKind::TriangleMesh:
			if (!bMovesBySimulation)
			{
				// Whole triangles only: 8 indices make 2 triangles, and the last two indices are
				// left out of the copy below.
				const int32 NumTris = S.Indices.Num() / 3;
				if (NumTris <= 0 || NumTris > MaxMeshTriangles || S.Points.Num() < 3)
				{
					return nullptr;
				}
				// Bullet reads vertices through these indices without checking them, so one
				// outside the points would read foreign memory.
				for (int32 Index : S.Indices)
				{
					if (Index < 0 || Index >= S.Points.Num())
					{
						return nullptr;
					}
				}
				auto Vertices = std::make_unique<std::vector<btScalar>>();
				Vertices->reserve(S.Points.Num() * 3);
				for (const FVector& P : S.Points)
				{
					// Three scalars are packed per point, matching the vertex stride below; a
					// btVector3 itself has a fourth, padding component.
					const btVector3 V = ToBt(P);
					Vertices->push_back(V.x());
					Vertices->push_back(V.y());
					Vertices->push_back(V.z());
				}
				auto Indices = std::make_unique<std::vector<int>>(S.Indices.GetData(), S.Indices.GetData() + NumTris * 3);
				btIndexedMesh Mesh;
				Mesh.m_numTriangles = NumTris;
				// The mesh description keeps these addresses and copies nothing, so both vectors
				// must live as long as the shape.
				Mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(Indices->data());
				Mesh.m_triangleIndexStride = 3 * sizeof(int);
				Mesh.m_numVertices = S.Points.Num();
				Mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(Vertices->data());
				Mesh.m_vertexStride = 3 * sizeof(btScalar);
				auto Array = std::make_unique<btTriangleIndexVertexArray>();
				Array->addIndexedMesh(Mesh, PHY_INTEGER);
				// The constructor reads the vertices and indices to build its search tree, so the
				// mesh has to be complete by now.
				btCollisionShape* Shape = new btBvhTriangleMeshShape(Array.get(), true);
				// Moving the owners into the body does not move the data itself, so the addresses
				// Bullet holds stay right.
				Body.MeshArrays.push_back(std::move(Array));
				Body.MeshVertices.push_back(std::move(Vertices));
				Body.MeshIndices.push_back(std::move(Indices));
				return Shape;
			}
			// A moving body cannot be a triangle soup: its hull stands for it.
			[[fallthrough]];
		case FRigidBodyShape::EKind::Convex:
		{
			// Four points are the fewest that can enclose a volume. A mesh that fell through may
			// bring 256 times as many points as a convex shape, since the hull is reduced
			// afterwards. Its indices are not used: every point counts towards the hull.
			if (S.Points.Num() < 4 || S.Points.Num() > MaxHullPoints * (S.Kind == FRigidBodyShape::EKind::Convex ? 1 : 256))
			{
				return nullptr;
			}
			btConvexHullShape* Hull = new btConvexHullShape();
			for (const FVector& P : S.Points)
			{
				if (!FMath::IsFinite(P.X) || !FMath::IsFinite(P.Y) || !FMath::IsFinite(P.Z))
				{
					// The hull has no owner yet, so it is freed by hand before the refusal.
					delete Hull;
					return nullptr;
				}
				// The false puts off the bounds update, which would otherwise be repeated for each
				// point. The recalcLocalAabb after the loop makes up for it and must not be left
				// out.
				Hull->addPoint(ToBt(P), false);
			}
			Hull->recalcLocalAabb();
			if (S.Points.Num() > MaxHullPoints)
			{
				// Keeps only the points on the hull, so that a dense mesh does not make each later
				// collision query walk its inner points.
				Hull->optimizeConvexHull();
			}
			return Hull;
		}
		}
		// Reached for a kind outside the enum's listed values, which AddBody then refuses like bad
		// sizes.
		return nullptr;
	}
};

FRigidBodyWorld::FRigidBodyWorld(const FVector& InGravity)
	: Impl(MakeUnique<FImpl>())
{
	// Installed before the first body is added, so each pair the broadphase finds goes through the
	// filter.
	Impl->World.getPairCache()->setOverlapFilterCallback(&Impl->PairFilter);
	SetGravity(InGravity);
}

FRigidBodyWorld::~FRigidBodyWorld()
{
	// Joints before bodies, both out of the world before they are freed.
	for (auto& Pair : Impl->Joints)
	{
		// A constraint refers to its bodies, so it leaves the world while they still exist.
		Impl->World.removeConstraint(Pair.Value->Constraint.get());
	}
	Impl->Joints.Empty();
	for (auto& Pair : Impl->Bodies)
	{
		// World is destroyed after the maps, so any body left in it would be a dangling pointer
		// when its destructor runs.
		Impl->World.removeRigidBody(Pair.Value->Body.get());
	}
	Impl->Bodies.Empty();
}

void FRigidBodyWorld::SetGravity(const FVector& InGravity)
{
	Impl->Gravity = ToBt(InGravity);
	Impl->World.setGravity(Impl->Gravity);
	for (auto& Pair : Impl->Bodies)
	{
		// Bullet's own setGravity passes over sleeping bodies, so this loop hands the new value to
		// them too. It does not wake them.
		if (Pair.Value->Motion == FRigidBodyDesc::EMotion::Dynamic && Pair.Value->bGravity)
		{
			Pair.Value->Body->setGravity(Impl->Gravity);
		}
	}
}

// Builds the whole body outside the world first. Until the handle is made, any return frees the
// shapes, mesh data and compound through Body, and nothing has to be undone in Bullet.
FRigidBodyHandle FRigidBodyWorld::AddBody(const FRigidBodyDesc& Desc)
{
	// A channel is one bit of a 32-bit group, so 31 is the highest that can be shifted.
	if (Desc.Shapes.Num() == 0 || Desc.Shapes.Num() > MaxShapesPerBody || !IsFiniteTransform(Desc.Transform) || Desc.Channel >= 32)
	{
		Impl->SayRefused(FString::Printf(TEXT("A body with %d shapes, a bad place or channel %d"), Desc.Shapes.Num(), int32(Desc.Channel)));
		return InvalidRigidHandle;
	}
	const bool bDynamic = Desc.Motion == FRigidBodyDesc::EMotion::Dynamic;
	const bool bMoves = Desc.Motion != FRigidBodyDesc::EMotion::Static;
	TUniquePtr<FImpl::FBody> Body = MakeUnique<FImpl::FBody>();
	Body->Compound = std::make_unique<btCompoundShape>();
	for (const FRigidBodyShape& S : Desc.Shapes)
	{
		btCollisionShape* Shape = IsFiniteTransform(S.Local) ? Impl->MakeShape(*Body, S, bMoves) : nullptr;
		if (Shape == nullptr)
		{
			Impl->SayRefused(FString::Printf(TEXT("A body shape of kind %d with a bad place or sizes"), int32(S.Kind)));
			return InvalidRigidHandle;
		}
		// Ownership is taken before the compound sees the shape, as the compound keeps only a raw
		// pointer. One bad shape refuses the whole body, never just that part.
		Body->Children.emplace_back(Shape);
		Body->Compound->addChildShape(ToBt(S.Local), Shape);
	}
	// A dynamic body without a usable mass weighs 1 kg, because Bullet treats mass 0 as immovable.
	// That same 0 is given on purpose to static and kinematic bodies.
	const double Mass = bDynamic ? (IsPositive(Desc.MassKg) ? Desc.MassKg : 1.0) : 0.0;
	btVector3 Inertia(0, 0, 0);
	if (bDynamic)
	{
		// Inertia comes from the finished compound, so it needs all children in place.
		Body->Compound->calculateLocalInertia(btScalar(Mass), Inertia);
	}
	// No motion state is passed, so Bullet takes the start transform from Info, and later reads
	// and writes of the place go straight to the body.
	btRigidBody::btRigidBodyConstructionInfo Info(btScalar(Mass), nullptr, Body->Compound.get(), Inertia);
	Info.m_startWorldTransform = ToBt(Desc.Transform);
	Info.m_friction = btScalar(Desc.Friction);
	Info.m_restitution = btScalar(Desc.Restitution);
	Info.m_linearDamping = btScalar(FMath::Clamp(Desc.LinearDamping, 0.0, 1.0));
	Info.m_angularDamping = btScalar(FMath::Clamp(Desc.AngularDamping, 0.0, 1.0));
	Body->Body = std::make_unique<btRigidBody>(Info);
	Body->Motion = Desc.Motion;
	Body->UserData = Desc.UserData;
	Body->Mass = Mass;
	Body->bGravity = Desc.bGravity;
	// Starts at the body's own place, so a kinematic body that is not moved has zero velocity in
	// its first step.
	Body->StepStart = Info.m_startWorldTransform;
	if (Desc.Motion == FRigidBodyDesc::EMotion::Kinematic)
	{
		// It may sleep while it stays put (an awake kinematic body keeps what it touches awake);
		// moving it wakes it.
		Body->Body->setCollisionFlags(Body->Body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
	}
	else if (Desc.Motion == FRigidBodyDesc::EMotion::Static)
	{
		Body->Body->setCollisionFlags(Body->Body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
	}
	const FRigidBodyHandle Handle = Impl->NextBody++;
	// Step gets from a Bullet contact back to our body through this index.
	Body->Body->setUserIndex(Handle);
	// Channel 5 becomes group bit 32. The mask holds the channels this body meets, and
	// FMovingPairsOnly wants both bodies to accept each other.
	Impl->World.addRigidBody(Body->Body.get(), int(1u << Desc.Channel), int(Desc.BlockMask));
	if (bDynamic)
	{
		// Has to follow addRigidBody, which gives a dynamic body the world's gravity and would
		// overwrite a zero set earlier.
		Body->Body->setGravity(Desc.bGravity ? Impl->Gravity : btVector3(0, 0, 0));
		if (!Desc.bStartAwake)
		{
			Body->Body->setActivationState(ISLAND_SLEEPING);
		}
	}
	Impl->Bodies.Add(Handle, MoveTemp(Body));
	// Looks the body up by handle, so it must come after the map has it; Body itself is empty
	// after the move.
	SetContinuousCollision(Handle, Desc.bContinuousCollision);
	return Handle;
}

void FRigidBodyWorld::RemoveBody(FRigidBodyHandle Handle)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr)
	{
		return;
	}
	// Joints of the body go with it.
	TArray<FRigidJointHandle> Gone;
	// The handles are gathered first because RemoveJoint removes from the map that this loop
	// walks.
	for (auto& Pair : Impl->Joints)
	{
		if (Pair.Value->A == Handle || Pair.Value->B == Handle)
		{
			Gone.Add(Pair.Key);
		}
	}
	for (FRigidJointHandle J : Gone)
	{
		// Done while the body is still in the map, since RemoveJoint looks up both ends to wake
		// them and Bullet still has to let go of the constraint.
		RemoveJoint(J);
	}
	Impl->World.removeRigidBody(Body->Body.get());
	Impl->Bodies.Remove(Handle);
}

int32 FRigidBodyWorld::GetNumPairs() const
{
	return Impl->World.getPairCache()->getNumOverlappingPairs();
}

bool FRigidBodyWorld::IsValidBody(FRigidBodyHandle Handle) const
{
	return Impl->Find(Handle) != nullptr;
}

int32 FRigidBodyWorld::GetNumBodies() const
{
	return Impl->Bodies.Num();
}

FTransform FRigidBodyWorld::GetTransform(FRigidBodyHandle Handle) const
{
	const btRigidBody* Body = Impl->FindBody(Handle);
	// An unknown handle gives the identity, which looks like a real place; ask IsValidBody when
	// the difference matters.
	return Body != nullptr ? FromBt(Body->getWorldTransform()) : FTransform::Identity;
}

// Moves a body at once, without a sweep. StepStart is left alone, so for a kinematic body the next
// Step turns the whole move into velocity, a teleport included.
void FRigidBodyWorld::SetTransform(FRigidBodyHandle Handle, const FTransform& Transform)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr || !IsFiniteTransform(Transform))
	{
		return;
	}
	const btTransform T = ToBt(Transform);
	Body->Body->setWorldTransform(T);
	// Bullet keeps a second transform for interpolation; left behind, it would still hold the old
	// place.
	Body->Body->setInterpolationWorldTransform(T);
	if (Body->Motion == FRigidBodyDesc::EMotion::Static)
	{
		// A static body is not woken, so its bounds in the broadphase are brought up to date here.
		Impl->World.updateSingleAabb(Body->Body.get());
	}
	else
	{
		// The true forces the wake-up; without it Bullet ignores the call for kinematic bodies.
		Body->Body->activate(true);
	}
}

FVector FRigidBodyWorld::GetLinearVelocity(FRigidBodyHandle Handle) const
{
	const FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr)
	{
		return FVector::ZeroVector;
	}
	// A kinematic body answers with the velocity Step measured, not with one set through
	// SetLinearVelocity. It therefore changes only when Step runs.
	return FromBt(Body->Motion == FRigidBodyDesc::EMotion::Kinematic ? Body->KinematicLinear : Body->Body->getLinearVelocity());
}

void FRigidBodyWorld::SetLinearVelocity(FRigidBodyHandle Handle, const FVector& Velocity)
{
	if (btRigidBody* Body = Impl->FindBody(Handle); Body != nullptr && !HasNaN(Velocity))
	{
		Body->setLinearVelocity(ToBt(Velocity));
		Body->activate(true);
	}
}

FVector FRigidBodyWorld::GetAngularVelocityDeg(FRigidBodyHandle Handle) const
{
	const FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr)
	{
		return FVector::ZeroVector;
	}
	const btVector3 W = Body->Motion == FRigidBodyDesc::EMotion::Kinematic ? Body->KinematicAngular : Body->Body->getAngularVelocity();
	return FVector(FMath::RadiansToDegrees(double(W.x())), FMath::RadiansToDegrees(double(W.y())), FMath::RadiansToDegrees(double(W.z())));
}

void FRigidBodyWorld::SetAngularVelocityDeg(FRigidBodyHandle Handle, const FVector& Velocity)
{
	if (btRigidBody* Body = Impl->FindBody(Handle); Body != nullptr && !HasNaN(Velocity))
	{
		// Plain is used because radians per second hold no length; ToBt would make the spin a
		// hundred times too slow.
		Body->setAngularVelocity(Plain(FVector(FMath::DegreesToRadians(Velocity.X), FMath::DegreesToRadians(Velocity.Y), FMath::DegreesToRadians(Velocity.Z))));
		Body->activate(true);
	}
}

void FRigidBodyWorld::AddImpulse(FRigidBodyHandle Handle, const FVector& Impulse, bool bVelocityChange)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr || Body->Motion != FRigidBodyDesc::EMotion::Dynamic || HasNaN(Impulse))
	{
		return;
	}
	// Impulses are given in kg·cm/s: the velocity change is the same number of cm/s per kg.
	const btVector3 I = ToBt(Impulse);
	Body->Body->applyCentralImpulse(bVelocityChange ? I * btScalar(Body->Mass) : I);
	Body->Body->activate(true);
}

void FRigidBodyWorld::AddImpulseAtLocation(FRigidBodyHandle Handle, const FVector& Impulse, const FVector& Location)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr || Body->Motion != FRigidBodyDesc::EMotion::Dynamic || HasNaN(Impulse) || HasNaN(Location))
	{
		return;
	}
	// Bullet wants the point as an offset from the centre of mass in world axes. With a zero
	// offset the impulse adds no spin.
	const btVector3 Relative = ToBt(Location) - Body->Body->getCenterOfMassPosition();
	Body->Body->applyImpulse(ToBt(Impulse), Relative);
	Body->Body->activate(true);
}

void FRigidBodyWorld::AddForce(FRigidBodyHandle Handle, const FVector& Force, bool bAccelChange)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr || Body->Motion != FRigidBodyDesc::EMotion::Dynamic || HasNaN(Force))
	{
		return;
	}
	const btVector3 F = ToBt(Force);
	// As with impulses, the mass cancels for an acceleration: 980 cm/s² on 50 kg becomes 9.8 * 50
	// = 490 N.
	Body->Body->applyCentralForce(bAccelChange ? F * btScalar(Body->Mass) : F);
	Body->Body->activate(true);
}

// The torque holds length squared, so the factor is 0.01 * 0.01: 20000 kg·cm²/s² become 2
// kg·m²/s².
void FRigidBodyWorld::AddTorqueRad(FRigidBodyHandle Handle, const FVector& Torque)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr || Body->Motion != FRigidBodyDesc::EMotion::Dynamic || HasNaN(Torque))
	{
		return;
	}
	// kg·cm²/s² to kg·m²/s².
	Body->Body->applyTorque(Plain(Torque * (MetresPerUnit * MetresPerUnit)));
	Body->Body->activate(true);
}

double FRigidBodyWorld::GetMass(FRigidBodyHandle Handle) const
{
	const FImpl::FBody* Body = Impl->Find(Handle);
	// Static and kinematic bodies give 0 too, so 0 does not prove that the handle is unknown.
	return Body != nullptr ? Body->Mass : 0.0;
}

void FRigidBodyWorld::SetMass(FRigidBodyHandle Handle, double MassKg)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr || Body->Motion != FRigidBodyDesc::EMotion::Dynamic || !IsPositive(MassKg))
	{
		return;
	}
	// Inertia grows with mass, so it is worked out again from the compound; otherwise the body
	// would still turn like the old weight.
	btVector3 Inertia(0, 0, 0);
	Body->Compound->calculateLocalInertia(btScalar(MassKg), Inertia);
	Body->Body->setMassProps(btScalar(MassKg), Inertia);
	// Brings the world-space inertia in line with the new local one before the next impulse uses
	// it.
	Body->Body->updateInertiaTensor();
	// AddImpulse and AddForce multiply by this copy, so it must match the mass Bullet divides by.
	Body->Mass = MassKg;
}

void FRigidBodyWorld::SetDamping(FRigidBodyHandle Handle, double Linear, double Angular)
{
	if (btRigidBody* Body = Impl->FindBody(Handle))
	{
		Body->setDamping(btScalar(FMath::Clamp(Linear, 0.0, 1.0)), btScalar(FMath::Clamp(Angular, 0.0, 1.0)));
	}
}

void FRigidBodyWorld::SetGravityEnabled(FRigidBodyHandle Handle, bool bEnabled)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr)
	{
		return;
	}
	// Remembered for every kind of body, as SetGravity reads it when the world's gravity changes.
	Body->bGravity = bEnabled;
	if (Body->Motion == FRigidBodyDesc::EMotion::Dynamic)
	{
		Body->Body->setGravity(bEnabled ? Impl->Gravity : btVector3(0, 0, 0));
		Body->Body->activate(true);
	}
}

void FRigidBodyWorld::SetContinuousCollision(FRigidBodyHandle Handle, bool bEnabled)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body == nullptr)
	{
		return;
	}
	if (bEnabled)
	{
		btVector3 Center;
		btScalar Radius = 0;
		Body->Compound->getBoundingSphere(Center, Radius);
		// Bullet sweeps a sphere along the path only when a body moves further than the threshold
		// in one sub-step. A bounding radius of 0.5 m gives a threshold of 0.25 m and a sphere of
		// 0.2 m, small enough to stay inside the bounding sphere.
		Body->Body->setCcdMotionThreshold(Radius * btScalar(0.5));
		Body->Body->setCcdSweptSphereRadius(Radius * btScalar(0.4));
	}
	else
	{
		// A threshold of 0 switches the sweep off.
		Body->Body->setCcdMotionThreshold(0);
		Body->Body->setCcdSweptSphereRadius(0);
	}
}

void FRigidBodyWorld::SetCollisionFilter(FRigidBodyHandle Handle, uint8 Channel, uint32 BlockMask)
{
	btRigidBody* Body = Impl->FindBody(Handle);
	// The filter is stored on the broadphase proxy, so a body without one has nowhere to keep it.
	if (Body == nullptr || Channel >= 32 || Body->getBroadphaseHandle() == nullptr)
	{
		return;
	}
	Body->getBroadphaseHandle()->m_collisionFilterGroup = int(1u << Channel);
	Body->getBroadphaseHandle()->m_collisionFilterMask = int(BlockMask);
	// Pairs made under the old filter go; the broadphase makes the allowed ones again.
	Impl->World.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(Body->getBroadphaseHandle(), &Impl->Dispatcher);
	Body->activate(true);
}

bool FRigidBodyWorld::IsAwake(FRigidBodyHandle Handle) const
{
	const FImpl::FBody* Body = Impl->Find(Handle);
	// Static and kinematic bodies are reported as not awake, whatever state Bullet holds for them.
	return Body != nullptr && Body->Motion == FRigidBodyDesc::EMotion::Dynamic && Body->Body->isActive();
}

void FRigidBodyWorld::WakeUp(FRigidBodyHandle Handle)
{
	if (btRigidBody* Body = Impl->FindBody(Handle))
	{
		Body->activate(true);
	}
}

void FRigidBodyWorld::PutToSleep(FRigidBodyHandle Handle)
{
	FImpl::FBody* Body = Impl->Find(Handle);
	if (Body != nullptr && Body->Motion == FRigidBodyDesc::EMotion::Dynamic)
	{
		// The velocities are cleared first, or the body would go on with its old motion when
		// something wakes it.
		Body->Body->setLinearVelocity(btVector3(0, 0, 0));
		Body->Body->setAngularVelocity(btVector3(0, 0, 0));
		Body->Body->setActivationState(ISLAND_SLEEPING);
	}
}

bool FRigidBodyWorld::IsDynamic(FRigidBodyHandle Handle) const
{
	const FImpl::FBody* Body = Impl->Find(Handle);
	return Body != nullptr && Body->Motion == FRigidBodyDesc::EMotion::Dynamic;
}

// Joins two bodies, or one body and the world when BodyB is the invalid handle. BodyA has to exist
// in both cases, and a body cannot be joined to itself.
FRigidJointHandle FRigidBodyWorld::AddJoint(const FRigidJointDesc& Desc)
{
	btRigidBody* A = Impl->FindBody(Desc.BodyA);
	btRigidBody* B = Desc.BodyB == InvalidRigidHandle ? nullptr : Impl->FindBody(Desc.BodyB);
	// A BodyB that is given but not found is refused, so a stale handle does not silently pin A to
	// the world.
	if (A == nullptr || (Desc.BodyB != InvalidRigidHandle && B == nullptr) || A == B || !IsFiniteTransform(Desc.FrameA) || !IsFiniteTransform(Desc.FrameB))
	{
		Impl->SayRefused(FString::Printf(TEXT("A joint between bodies %d and %d"), Desc.BodyA, Desc.BodyB));
		return InvalidRigidHandle;
	}
	TUniquePtr<FImpl::FJoint> Joint = MakeUnique<FImpl::FJoint>();
	if (B != nullptr)
	{
		Joint->Constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*A, *B, ToBt(Desc.FrameA), ToBt(Desc.FrameB));
	}
	else
	{
		// Joined to the world: in Bullet's single-body form the world is the first side.
		Joint->Constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*A, ToBt(Desc.FrameA));
		// Here Desc's A is Bullet's second side, so the frames go in swapped: FrameB is the place
		// in the world and FrameA the one on the body.
		Joint->Constraint->setFrames(ToBt(Desc.FrameB), ToBt(Desc.FrameA));
	}
	btGeneric6DofSpring2Constraint& C = *Joint->Constraint;
	// A negative limit counts as 0, which holds the axis as firmly as a locked one.
	const btScalar Lin = btScalar(FMath::Max(Desc.LinearLimit, 0.0) * MetresPerUnit);
	btVector3 LinLo(0, 0, 0);
	btVector3 LinHi(0, 0, 0);
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		switch (Desc.Linear[Axis])
		{
		// Bullet reads a lower limit above the upper one as no limit, hence 1 and -1. Equal limits
		// lock the axis, so Locked keeps the zeros set above.
		case ERigidJointMotion::Free: LinLo[Axis] = 1; LinHi[Axis] = -1; break;
		case ERigidJointMotion::Limited: LinLo[Axis] = -Lin; LinHi[Axis] = Lin; break;
		case ERigidJointMotion::Locked: break;
		}
	}
	C.setLinearLowerLimit(LinLo);
	C.setLinearUpperLimit(LinHi);
	btVector3 AngLo(0, 0, 0);
	btVector3 AngHi(0, 0, 0);
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// Degrees become radians and stay within half a turn: 45 gives limits of about -0.785 and
		// 0.785, and 270 is treated as 180.
		const btScalar Limit = btScalar(FMath::DegreesToRadians(FMath::Clamp(Desc.AngularLimitDeg[Axis], 0.0, 180.0)));
		switch (Desc.Angular[Axis])
		{
		case ERigidJointMotion::Free: AngLo[Axis] = 1; AngHi[Axis] = -1; break;
		case ERigidJointMotion::Limited: AngLo[Axis] = -Limit; AngHi[Axis] = Limit; break;
		case ERigidJointMotion::Locked: break;
		}
	}
	C.setAngularLowerLimit(AngLo);
	C.setAngularUpperLimit(AngHi);
	// Bullet numbers the axes 0 to 2 for movement and 3 to 5 for rotation. An axis without a
	// positive, finite stiffness gets no spring, so SetJointTarget has nothing to pull there.
	for (int32 Axis = 0; Axis < 6; ++Axis)
	{
		const bool bLinear = Axis < 3;
		const double Stiffness = bLinear ? Desc.LinearStiffness : Desc.AngularStiffness;
		const double Damping = bLinear ? Desc.LinearDamping : Desc.AngularDamping;
		if (Stiffness > 0.0 && FMath::IsFinite(Stiffness))
		{
			C.enableSpring(Axis, true);
			C.setStiffness(Axis, btScalar(Stiffness));
			C.setDamping(Axis, btScalar(FMath::Max(Damping, 0.0)));
			// The springs pull the two frames together until SetJointTarget gives them another
			// rest point.
			C.setEquilibriumPoint(Axis, 0);
		}
	}
	// Without a usable value Bullet's default threshold stays, which is infinite, so the joint
	// does not break.
	if (Desc.BreakImpulse > 0.0 && FMath::IsFinite(Desc.BreakImpulse))
	{
		C.setBreakingImpulseThreshold(btScalar(Desc.BreakImpulse));
	}
	Impl->World.addConstraint(&C, Desc.bDisableCollision);
	// Sleeping bodies would not react to the new joint until something else woke them.
	A->activate(true);
	if (B != nullptr)
	{
		B->activate(true);
	}
	// RemoveBody finds the joints of a body by these handles.
	Joint->A = Desc.BodyA;
	Joint->B = Desc.BodyB;
	const FRigidJointHandle Handle = Impl->NextJoint++;
	Impl->Joints.Add(Handle, MoveTemp(Joint));
	return Handle;
}

void FRigidBodyWorld::RemoveJoint(FRigidJointHandle Handle)
{
	TUniquePtr<FImpl::FJoint>* Found = Impl->Joints.Find(Handle);
	if (Found == nullptr)
	{
		return;
	}
	Impl->World.removeConstraint((*Found)->Constraint.get());
	// Both ends wake, since a sleeping body that hung on the joint would otherwise stay in the
	// air. For a joint to the world, B finds no body and is skipped.
	for (FRigidBodyHandle Body : {(*Found)->A, (*Found)->B})
	{
		if (btRigidBody* B = Impl->FindBody(Body))
		{
			B->activate(true);
		}
	}
	Impl->Joints.Remove(Handle);
}

bool FRigidBodyWorld::IsJointBroken(FRigidJointHandle Handle) const
{
	const TUniquePtr<FImpl::FJoint>* Found = Impl->Joints.Find(Handle);
	// Bullet disables a constraint when its impulse passes the threshold. A broken joint stays in
	// the map until it is removed, and an unknown handle counts as broken.
	return Found == nullptr || !(*Found)->Constraint->isEnabled();
}

void FRigidBodyWorld::SetJointTarget(FRigidJointHandle Handle, const FVector& Position, const FRotator& Orientation)
{
	TUniquePtr<FImpl::FJoint>* Found = Impl->Joints.Find(Handle);
	if (Found == nullptr || HasNaN(Position))
	{
		return;
	}
	btGeneric6DofSpring2Constraint& C = *(*Found)->Constraint;
	const btVector3 P = ToBt(Position);
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// Moves the rest points of the springs, in metres, and leaves the limits from AddJoint as
		// they are.
		C.setEquilibriumPoint(Axis, P[Axis]);
	}
	C.setEquilibriumPoint(3, btScalar(FMath::DegreesToRadians(Orientation.Roll)));
	C.setEquilibriumPoint(4, btScalar(FMath::DegreesToRadians(Orientation.Pitch)));
	C.setEquilibriumPoint(5, btScalar(FMath::DegreesToRadians(Orientation.Yaw)));
	(*Found)->Constraint->getRigidBodyA().activate(true);
	(*Found)->Constraint->getRigidBodyB().activate(true);
}

void FRigidBodyWorld::Step(double DeltaSeconds, double MaxSubStep, int32 MaxSubSteps)
{
	// Cleared before the time is checked, so a step refused for its time leaves no contacts from
	// the step before.
	Contacts.Reset();
	Impl->SayRefusalsOverdue();
	if (!FMath::IsFinite(DeltaSeconds) || DeltaSeconds <= 0.0 || MaxSubStep <= 0.0)
	{
		return;
	}
	// Kinematic bodies move by their owner between steps: their velocity is that move over this step.
	for (auto& Pair : Impl->Bodies)
	{
		FImpl::FBody& Body = *Pair.Value;
		if (Body.Motion == FRigidBodyDesc::EMotion::Kinematic)
		{
			const btTransform& Now = Body.Body->getWorldTransform();
			// The shorter way round between the two orientations.
			btTransformUtil::calculateVelocityQuaternion(Body.StepStart.getOrigin(), Now.getOrigin(), Body.StepStart.getRotation(), Now.getRotation(), btScalar(DeltaSeconds),
				Body.KinematicLinear, Body.KinematicAngular);
			// The next step measures from here. A body moved 20 cm before a 0.1 s step reports 200
			// cm/s, and 0 after the following step if it is left alone.
			Body.StepStart = Now;
		}
	}
	// Rounds up so that no sub-step exceeds MaxSubStep: 0.05 s at 0.016 gives 3.125, so 4 steps of
	// 0.0125 s. The 1e-9 keeps a rounding error in an exact ratio from adding a step. When
	// MaxSubSteps cuts the count, the steps grow longer instead: with a cap of 2 they last 0.025
	// s, and no time is lost.
	const int32 Steps = FMath::Clamp(static_cast<int32>(FMath::CeilToDouble(DeltaSeconds / MaxSubStep - 1e-9)), 1, FMath::Max(MaxSubSteps, 1));
	const btScalar Sub = btScalar(DeltaSeconds / Steps);
	for (int32 I = 0; I < Steps; ++I)
	{
		// With 0 as its sub-step limit, Bullet simulates exactly the time given and carries no
		// remainder into the next call.
		Impl->World.stepSimulation(Sub, 0);
	}
	// The touching pairs after the last sub-step.
	const int NumManifolds = Impl->Dispatcher.getNumManifolds();
	for (int M = 0; M < NumManifolds; ++M)
	{
		const btPersistentManifold* Manifold = Impl->Dispatcher.getManifoldByIndexInternal(M);
		// Bullet keeps a manifold for bodies that are near each other, so one without points is
		// not a touch.
		if (Manifold->getNumContacts() == 0)
		{
			continue;
		}
		// The index is the handle set in AddBody. An object that no longer leads to one of our
		// bodies gives no contact.
		const FImpl::FBody* A = Impl->Find(Manifold->getBody0()->getUserIndex());
		const FImpl::FBody* B = Impl->Find(Manifold->getBody1()->getUserIndex());
		if (A == nullptr || B == nullptr)
		{
			continue;
		}
		// Place and normal come from the first point alone, while the impulse below covers all of
		// them.
		const btManifoldPoint& P = Manifold->getContactPoint(0);
		FRigidContact& Contact = Contacts.AddDefaulted_GetRef();
		Contact.UserDataA = A->UserData;
		Contact.UserDataB = B->UserData;
		Contact.Location = FromBt(P.getPositionWorldOnB());
		// The normal is a direction of length 1, so FromBt, which would stretch it to 100, is not
		// used.
		Contact.Normal = FVector(P.m_normalWorldOnB.x(), P.m_normalWorldOnB.y(), P.m_normalWorldOnB.z());
		double Impulse = 0.0;
		for (int C = 0; C < Manifold->getNumContacts(); ++C)
		{
			// Adds up what the solver applied in the last sub-step. A box resting on four points
			// with 2.5 each gives 10, reported as 1000 kg·cm/s.
			Impulse += Manifold->getContactPoint(C).getAppliedImpulse();
		}
		Contact.Impulse = Impulse * UnitsPerMetre;
	}
}
