// FRigidBodyWorld: simulated rigid bodies and the joints between them. Bodies are compounds of
// boxes, spheres, capsules, convex hulls and (for bodies that do not move by simulation) triangle
// meshes. All values are engine units: centimetres, seconds, kilograms, degrees where named.
#pragma once

#include "CoreMinimal.h"

using FRigidBodyHandle = int32;
using FRigidJointHandle = int32;
constexpr int32 InvalidRigidHandle = -1;

struct PHYSICSCORE_API FRigidBodyShape
{
	enum class EKind : uint8
	{
		Box,
		Sphere,
		Capsule,
		Convex,
		TriangleMesh,
	};
	EKind Kind = EKind::Box;
	// Placement in the body (no scale: sizes below are final).
	FTransform Local;
	FVector HalfExtents = FVector(50.0);
	double Radius = 50.0;
	// Capsule along local Z: half of the whole length, caps included.
	double HalfHeight = 50.0;
	// Convex hull points, or the triangle mesh's vertices with Indices (triples).
	TArray<FVector> Points;
	TArray<int32> Indices;
};

// How bodies collide: a body is on one channel and blocks a set of channels; two bodies touch when
// each blocks the other's channel.
struct PHYSICSCORE_API FRigidBodyDesc
{
	enum class EMotion : uint8
	{
		Static,
		// Moved by the owner (SetTransform), pushes dynamic bodies, is not pushed.
		Kinematic,
		Dynamic,
	};
	EMotion Motion = EMotion::Static;
	FTransform Transform; // location and rotation
	TArray<FRigidBodyShape> Shapes;
	double MassKg = 1.0;
	double LinearDamping = 0.01;
	double AngularDamping = 0.0;
	double Friction = 0.7;
	double Restitution = 0.3;
	bool bGravity = true;
	bool bContinuousCollision = false;
	bool bStartAwake = true;
	uint8 Channel = 0;
	uint32 BlockMask = 0xffffffffu;
	// Owner's value, handed back with contacts.
	uint64 UserData = 0;
};

// Limits of one joint axis.
enum class ERigidJointMotion : uint8
{
	Free,
	Limited,
	Locked,
};

struct PHYSICSCORE_API FRigidJointDesc
{
	// The joined bodies; BodyB InvalidRigidHandle joins BodyA to the world.
	FRigidBodyHandle BodyA = InvalidRigidHandle;
	FRigidBodyHandle BodyB = InvalidRigidHandle;
	// The joint's frame in each body's space (in world space for the world side).
	FTransform FrameA;
	FTransform FrameB;
	ERigidJointMotion Linear[3] = {ERigidJointMotion::Locked, ERigidJointMotion::Locked, ERigidJointMotion::Locked};
	double LinearLimit = 0.0;
	// Twist about X, swing 2 about Y, swing 1 about Z; limits in degrees (half angles).
	ERigidJointMotion Angular[3] = {ERigidJointMotion::Free, ERigidJointMotion::Free, ERigidJointMotion::Free};
	double AngularLimitDeg[3] = {45.0, 45.0, 45.0};
	// Springs pulling towards the frames (0: none).
	double LinearStiffness = 0.0;
	double LinearDamping = 0.0;
	double AngularStiffness = 0.0;
	double AngularDamping = 0.0;
	// The joined bodies do not collide with each other.
	bool bDisableCollision = true;
	// Breaks when its impulse in one step exceeds this (N·s); 0: never.
	double BreakImpulse = 0.0;
};

struct PHYSICSCORE_API FRigidContact
{
	uint64 UserDataA = 0;
	uint64 UserDataB = 0;
	FVector Location = FVector::ZeroVector;
	// From B towards A.
	FVector Normal = FVector::ZeroVector;
	double Impulse = 0.0;
};

class PHYSICSCORE_API FRigidBodyWorld
{
public:
	explicit FRigidBodyWorld(const FVector& Gravity = FVector(0, 0, -980.0));
	~FRigidBodyWorld();
	FRigidBodyWorld(const FRigidBodyWorld&) = delete;
	FRigidBodyWorld& operator=(const FRigidBodyWorld&) = delete;

	// Caps on what a body may be made of.
	static constexpr int32 MaxShapesPerBody = 1024;
	static constexpr int32 MaxHullPoints = 4096;
	static constexpr int32 MaxMeshTriangles = 4 * 1024 * 1024;

	// InvalidRigidHandle when the description makes no body (no shapes, bad sizes).
	FRigidBodyHandle AddBody(const FRigidBodyDesc& Desc);
	void RemoveBody(FRigidBodyHandle Body);
	bool IsValidBody(FRigidBodyHandle Body) const;
	int32 GetNumBodies() const;

	FTransform GetTransform(FRigidBodyHandle Body) const;
	// Moves the body; a kinematic body moves there during the next step (pushing what is in the
	// way), the others jump.
	void SetTransform(FRigidBodyHandle Body, const FTransform& Transform);
	// A kinematic body's velocities are those of its moves over the last step (zero when it stayed).
	FVector GetLinearVelocity(FRigidBodyHandle Body) const;
	void SetLinearVelocity(FRigidBodyHandle Body, const FVector& Velocity);
	// Degrees per second about each axis.
	FVector GetAngularVelocityDeg(FRigidBodyHandle Body) const;
	void SetAngularVelocityDeg(FRigidBodyHandle Body, const FVector& Velocity);
	void AddImpulse(FRigidBodyHandle Body, const FVector& Impulse, bool bVelocityChange);
	void AddImpulseAtLocation(FRigidBodyHandle Body, const FVector& Impulse, const FVector& Location);
	void AddForce(FRigidBodyHandle Body, const FVector& Force, bool bAccelChange);
	void AddTorqueRad(FRigidBodyHandle Body, const FVector& Torque);
	double GetMass(FRigidBodyHandle Body) const;
	void SetMass(FRigidBodyHandle Body, double MassKg);
	void SetDamping(FRigidBodyHandle Body, double Linear, double Angular);
	void SetGravityEnabled(FRigidBodyHandle Body, bool bEnabled);
	void SetContinuousCollision(FRigidBodyHandle Body, bool bEnabled);
	void SetCollisionFilter(FRigidBodyHandle Body, uint8 Channel, uint32 BlockMask);
	bool IsAwake(FRigidBodyHandle Body) const;
	void WakeUp(FRigidBodyHandle Body);
	void PutToSleep(FRigidBodyHandle Body);
	bool IsDynamic(FRigidBodyHandle Body) const;

	FRigidJointHandle AddJoint(const FRigidJointDesc& Desc);
	void RemoveJoint(FRigidJointHandle Joint);
	bool IsJointBroken(FRigidJointHandle Joint) const;
	// Moves the targets of the joint's springs (the frame of B relative to A's frame).
	void SetJointTarget(FRigidJointHandle Joint, const FVector& Position, const FRotator& Orientation);

	void SetGravity(const FVector& Gravity);
	// Advances by DeltaSeconds in equal sub-steps of at most MaxSubStep seconds (at most MaxSubSteps).
	void Step(double DeltaSeconds, double MaxSubStep = 1.0 / 120.0, int32 MaxSubSteps = 16);
	// The contacts of the last step between bodies that touch.
	const TArray<FRigidContact>& GetContacts() const { return Contacts; }
	// The pairs of bodies whose bounds meet that the world keeps, and every step walks.
	int32 GetNumPairs() const;

private:
	struct FImpl;
	TUniquePtr<FImpl> Impl;
	TArray<FRigidContact> Contacts;
};
