// Connection queries: joints between coinciding, facing sockets; groups and chains of actors.
#include "SnapTestWorld.h"

// Builds rows and rings of parts whose sockets meet, and checks which joints the connection
// queries report and in what order. A joint links a source socket to a target socket, and the
// helpers turn it into the actors at its ends. Direct queries list the joints of one actor or
// component, while the wider ones walk on from actor to actor. Most tests place parts so that
// their sockets coincide by simple arithmetic, then vary one condition at a time.
class FSnapConnections : public FSnapTestWorld
{
protected:
	// A cube part with a "J-" socket facing -X on its left face and a "J+" facing +X on its right.
	AActor* Link(double X, UStaticMeshComponent** OutComp = nullptr)
	{
		// Links placed 20 apart touch: the right socket of the one at 0 and the left socket of the
		// one at 20 are both at x = 10.
		return Part(Mesh({{TEXT("J-"), Facing(FVector(-10, 0, 0), FVector(-1, 0, 0))}, {TEXT("J+"), Facing(FVector(10, 0, 0), FVector(1, 0, 0))}}),
			FTransform(FVector(X, 0, 0)), OutComp);
	}

	// Both helpers need a joint whose component is still alive, since they go straight through it
	// to its owner.
	static const AActor* TargetOwner(const FSnapLink& Joint) { return Joint.TargetSocket.Comp->GetOwner(); }
	static const AActor* SourceOwner(const FSnapLink& Joint) { return Joint.SourceSocket.Comp->GetOwner(); }
};

TEST_F(FSnapConnections, AChainIsReachedLinkByLinkAndWalkedBack)
{
	AActor* A = Link(0);
	AActor* B = Link(20);
	AActor* C = Link(40);
	TArray<FSnapLink> Joints;
	ASSERT_TRUE(UMSSRBPLibrary::MSSR_GetConnected(A, Joints, FSnapSettings(), false));
	// Without the walk only A's own joint counts. The one between B and C is left out.
	ASSERT_EQ(Joints.Num(), 1);
	EXPECT_EQ(SourceOwner(Joints[0]), A);
	EXPECT_EQ(TargetOwner(Joints[0]), B);
	EXPECT_EQ(Joints[0].SourceSocket.FullName, FName(TEXT("J+")));
	ASSERT_TRUE(UMSSRBPLibrary::MSSR_GetConnected(A, Joints, FSnapSettings(), true));
	// Two and not three: the array is filled anew, not added to. The joint nearer to A comes
	// first.
	ASSERT_EQ(Joints.Num(), 2);
	EXPECT_EQ(TargetOwner(Joints[1]), C);

	TArray<FSnapLink> Path;
	ASSERT_TRUE(UMSSRBPLibrary::MSSR_IsConnected(A, C, Path, FSnapSettings()));
	ASSERT_EQ(Path.Num(), 2);
	// The path is listed from the far end back: first B to C, then A to B. Each joint still points
	// away from the start.
	EXPECT_EQ(SourceOwner(Path[0]), B);
	EXPECT_EQ(TargetOwner(Path[0]), C);
	EXPECT_EQ(SourceOwner(Path[1]), A);
	EXPECT_EQ(TargetOwner(Path[1]), B);

	// Never connected to itself; a null actor leaves the path alone.
	EXPECT_FALSE(UMSSRBPLibrary::MSSR_IsConnected(A, A, Path, FSnapSettings()));
	// Three entries are a length no query here would give, so finding them afterwards shows that
	// the array was not touched.
	Path.SetNum(3);
	EXPECT_FALSE(UMSSRBPLibrary::MSSR_IsConnected(nullptr, C, Path, FSnapSettings()));
	EXPECT_EQ(Path.Num(), 3);
	C->Destroy();
	// The joint from A to B still stands, but a destroyed end is not reached.
	EXPECT_FALSE(UMSSRBPLibrary::MSSR_IsConnected(A, C, Path, FSnapSettings()));
}

TEST_F(FSnapConnections, JointsNeedHalfAUnitFacingSocketsAndMatingNames)
{
	struct FCase
	{
		double Gap;
		FVector Forward;
		const TCHAR* Name;
		bool bIgnoreNames;
		bool bJoined;
	};
	// The second part's socket is at (10, Gap, 0) against (10, 0, 0), so Gap is the distance
	// between them: 0.5 still joins and 0.51 does not. The other rows have no gap and fail on one
	// thing each, a socket facing the same way or an equal polarity, which the last row shows can
	// be ignored.
	const FCase Cases[] = {
		{0.5, FVector(-1, 0, 0), TEXT("J-"), false, true},
		{0.51, FVector(-1, 0, 0), TEXT("J-"), false, false},
		{0.0, FVector(1, 0, 0), TEXT("J-"), false, false},
		{0.0, FVector(-1, 0, 0), TEXT("J+"), false, false},
		{0.0, FVector(-1, 0, 0), TEXT("J+"), true, true},
	};
	for (const FCase& Case : Cases)
	{
		AActor* A = Part(Mesh({{TEXT("J+"), Facing(FVector(10, 0, 0), FVector(1, 0, 0))}}), FTransform::Identity);
		AActor* B = Part(Mesh({{Case.Name, Facing(FVector(-10, Case.Gap, 0), Case.Forward)}}), FTransform(FVector(20, 0, 0)));
		FSnapSettings Settings;
		Settings.bIgnoreSocketName = Case.bIgnoreNames;
		TArray<FSnapLink> Joints;
		EXPECT_EQ(UMSSRBPLibrary::MSSR_GetConnected(A, Joints, Settings, false), Case.bJoined) << Case.Gap << " " << TCHAR_TO_UTF8(Case.Name);
		// Both parts go before the next case, or they would sit on the same spot as its parts and
		// join with them.
		A->Destroy();
		B->Destroy();
	}
}

TEST_F(FSnapConnections, ARingReportsAllActorsButOneJointLess)
{
	// Three parts around a triangle, each joined to the next.
	const auto Corner = [this](const FVector& At, const FVector& ToNext, const FVector& ToPrev) {
		// Each socket lies 10 from the centre along its own facing, so corners 20 apart share a
		// point and face each other there.
		return Part(Mesh({{TEXT("J+"), Facing(ToNext * 10.0, ToNext)}, {TEXT("J-"), Facing(ToPrev * 10.0, ToPrev)}}), FTransform(At));
	};
	// The three directions are 120 degrees apart and add up to zero, so going 20 along each
	// returns to A. The corners are at (0, 0), (20, 0) and about (10, 17.3).
	const FVector AB = FVector(1, 0, 0);
	const FVector BC = FVector(-0.5, FMath::Sqrt(3.0) / 2.0, 0);
	const FVector CA = FVector(-0.5, -FMath::Sqrt(3.0) / 2.0, 0);
	AActor* A = Corner(FVector::ZeroVector, AB, -CA);
	AActor* B = Corner(A->GetActorLocation() + AB * 20.0, BC, -AB);
	Corner(B->GetActorLocation() + BC * 20.0, CA, -BC);
	TArray<FSnapLink> Joints;
	ASSERT_TRUE(UMSSRBPLibrary::MSSR_GetConnected(A, Joints, FSnapSettings(), false));
	EXPECT_EQ(Joints.Num(), 2);
	TSet<const AActor*> Reached;
	TSet<FSnapLink> Links;
	ASSERT_TRUE(UMSSRBPLibrary::MSSR_GetAllConnectedImpl(A, Reached, Links, FSnapSettings()));
	// The starting actor is counted among those reached.
	EXPECT_EQ(Reached.Num(), 3);
	// The ring has three joints, but two are enough to reach every actor. The one that would only
	// lead to an actor already reached is not reported.
	EXPECT_EQ(Links.Num(), 2);
}

TEST_F(FSnapConnections, ComponentsOfOneActorJoinOnlyInTheComponentQuery)
{
	AActor* Actor = World()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UStaticMeshComponent* Left = AddMesh(Actor, Mesh({{TEXT("J+"), Facing(FVector(10, 0, 0), FVector(1, 0, 0))}}), FTransform::Identity);
	UStaticMeshComponent* Right = AddMesh(Actor, Mesh({{TEXT("J-"), Facing(FVector(-10, 0, 0), FVector(-1, 0, 0))}}), FTransform(FVector(20, 0, 0)));
	TArray<FSnapLink> Joints;
	ASSERT_TRUE(UMSSRBPLibrary::MSSR_GetConnectedComponents(Left, Joints, FSnapSettings()));
	ASSERT_EQ(Joints.Num(), 1);
	EXPECT_EQ(Joints[0].TargetSocket.Comp.Get(), Right);
	// The same two components touch, but the actor query does not count joints inside one actor.
	// It also clears the joint left by the query before.
	EXPECT_FALSE(UMSSRBPLibrary::MSSR_GetConnected(Actor, Joints, FSnapSettings(), false));
	EXPECT_TRUE(Joints.IsEmpty());
	Right->ComponentTags.Add(UMSSRBPLibrary::NAME_NoSnap);
	EXPECT_FALSE(UMSSRBPLibrary::MSSR_GetConnectedComponents(Left, Joints, FSnapSettings()));
	FSnapSettings NoTags;
	NoTags.bUseNoSnapTag = false;
	// The tag is still on the component. Only the setting decides whether it is honoured.
	EXPECT_TRUE(UMSSRBPLibrary::MSSR_GetConnectedComponents(Left, Joints, NoTags));
	EXPECT_FALSE(UMSSRBPLibrary::MSSR_GetConnectedComponents(nullptr, Joints, NoTags));
}
