// The socket search and the snap: which pair is chosen, and how the selection moves onto it.
#include "SnapTestWorld.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "MSSRSceneCopy.h"

namespace
{
	const FVector PlusX(1, 0, 0);
	const FVector MinusX(-1, 0, 0);

	// A unit vector in the XY plane, counted from +X towards +Y: 180 degrees gives -X.
	FVector Heading(double Degrees)
	{
		const double R = FMath::DegreesToRadians(Degrees);
		return FVector(FMath::Cos(R), FMath::Sin(R), 0.0);
	}
}

// Fixture for the search and snap tests. Search stores the chosen pair in Source and Found and
// moves nothing, while Snap goes on to compute a Result and, unless told to search only, applies
// it. Tests that loop over cases call Pair again and must destroy both parts at the end of each
// round.
class FSnapSearch : public FSnapTestWorld
{
protected:
	// A mover at the origin with one socket at +10 X, and a target at +50 X whose socket sits at
	// +40 X, both named and turned as given.
	void Pair(const TCHAR* MoverName, const FTransform& MoverSocket, const TCHAR* TargetName, const FTransform& TargetSocket)
	{
		// The mover's origin is 10 behind its socket, so a snap without any turn takes it to 40 -
		// 10 = 30 when the target's socket is at 40.
		Mover = Part(Mesh({{MoverName, MoverSocket}}), FTransform::Identity, &MoverComp);
		Target = Part(Mesh({{TargetName, TargetSocket}}), FTransform(FVector(50, 0, 0)), &TargetComp);
	}

	bool Search(const FSnapSettings& Settings = FSnapSettings())
	{
		return UMSSRBPLibrary::SearchSel({Mover}, Settings, Source, Found, Attached);
	}

	bool Snap(const FSnapSettings& Settings = FSnapSettings(), bool bSearchOnly = false)
	{
		return UMSSRBPLibrary::SnapActors({Mover}, Settings, bSearchOnly, Result);
	}

	AActor* Mover = nullptr;
	AActor* Target = nullptr;
	UStaticMeshComponent* MoverComp = nullptr;
	UStaticMeshComponent* TargetComp = nullptr;
	FSnapSocket Source;
	FSnapSocket Found;
	TSet<const AActor*> Attached;
	FSnapResult Result;
};

TEST_F(FSnapSearch, FacingSocketsPairWithinTheAngleAndReach)
{
	struct FCase
	{
		double Degrees;
		float MaxAngle;
		bool bPairs;
	};
	// The target socket's forward axis at these angles from the mover's.
	const FCase Cases[] = {{180, 75, true}, {110, 75, true}, {100, 75, false}, {180, 0, false}, {1, 180, true}, {0, 180, false}};
	for (const FCase& Case : Cases)
	{
		Pair(TEXT("Peg+"), Facing(FVector(10, 0, 0), PlusX), TEXT("peg-"), Facing(FVector(-10, 0, 0), Heading(Case.Degrees)));
		FSnapSettings Settings;
		Settings.MaxAngle = Case.MaxAngle;
		EXPECT_EQ(Search(Settings), Case.bPairs) << Case.Degrees << " degrees, max " << Case.MaxAngle;
		if (Case.bPairs)
		{
			EXPECT_EQ(Source.Comp.Get(), MoverComp);
			EXPECT_EQ(Found.Comp.Get(), TargetComp);
			EXPECT_EQ(Found.FullName, FName(TEXT("peg-")));
			EXPECT_TRUE(Found.T.GetLocation().Equals(FVector(40, 0, 0), 1e-6));
		}
		Mover->Destroy();
		Target->Destroy();
	}
}

TEST_F(FSnapSearch, NamesReachTagsAndClassesDecideTheCandidates)
{
	// The target socket inside its part, 35 units from the mover's.
	Pair(TEXT("Peg+"), Facing(FVector(10, 0, 0), PlusX), TEXT("Peg+"), Facing(FVector(-5, 0, 0), MinusX));
	// Distance and facing are fine here. The two equal polarities alone refuse the pair.
	EXPECT_FALSE(Search());
	FSnapSettings AnyName;
	AnyName.bIgnoreSocketName = true;
	EXPECT_TRUE(Search(AnyName));
	// Exactly SearchDist apart is in reach; any further is not.
	FSnapSettings Short = AnyName;
	Short.SearchDist = 35.0f;
	// The distance limit includes its end value, unlike the angle limit.
	EXPECT_TRUE(Search(Short));
	Short.SearchDist = 34.9f;
	EXPECT_FALSE(Search(Short));
	// FName comparison ignores case, so the tag works in capitals as well.
	TargetComp->ComponentTags.Add(FName(TEXT("NOSNAP")));
	EXPECT_FALSE(Search(AnyName));
	AnyName.bUseNoSnapTag = false;
	EXPECT_TRUE(Search(AnyName));
	// Only exact classes count.
	AnyName.TargetComponentClasses = {UPrimitiveComponent::StaticClass()};
	// The target is a static mesh component, which derives from the listed class, and is refused
	// all the same.
	EXPECT_FALSE(Search(AnyName));
}

TEST_F(FSnapSearch, OfTwoEquallyCloseTargetsTheOneExaminedLaterWins)
{
	Mover = Part(Mesh({{TEXT("Peg"), Facing(FVector(10, 0, 0), PlusX)}}), FTransform::Identity, &MoverComp);
	UStaticMeshComponent* First = nullptr;
	UStaticMeshComponent* Second = nullptr;
	// The two targets mirror each other across the X axis: sockets at (40, 15) and (40, -15), both
	// about 33.5 from the mover's, each turned 10 degrees off. Neither distance nor angle can
	// decide between them.
	Part(Mesh({{TEXT("Peg"), Facing(FVector(-10, 0, 0), Heading(170))}}), FTransform(FVector(50, 15, 0)), &First);
	Part(Mesh({{TEXT("Peg"), Facing(FVector(-10, 0, 0), Heading(190))}}), FTransform(FVector(50, -15, 0)), &Second);
	ASSERT_TRUE(Search());
	EXPECT_EQ(Found.Comp.Get(), Second);
	FSnapSettings Settings;
	Settings.IsSocketTakenFunc = [Second](const FSnapSocket& Socket, const TSet<const AActor*>& Moving) {
		// The second condition checks what the predicate is given: the moving set must hold just
		// the mover. Otherwise the second target would not be rejected and would win again.
		return Socket.Comp.Get() == Second && Moving.Num() == 1;
	};
	ASSERT_TRUE(Search(Settings));
	EXPECT_EQ(Found.Comp.Get(), First);
}

TEST_F(FSnapSearch, OpenOnlyRefusesTargetsWithSomethingElseBehindThem)
{
	Pair(TEXT("Peg"), Facing(FVector(10, 0, 0), PlusX), TEXT("Peg"), Facing(FVector(-10, 0, 0), MinusX));
	// A small block just behind the target socket, inside the target.
	AActor* Block = Part(Mesh({}, 2.0f), FTransform(FVector(43, 0, 0)));
	FSnapSettings Settings;
	Settings.bSnapOpenOnly = true;
	// The block does not matter until the open-only setting asks what lies behind the socket.
	EXPECT_TRUE(Search());
	EXPECT_FALSE(Search(Settings));
	// Behind it only the moving selection: open.
	EXPECT_TRUE(UMSSRBPLibrary::SearchSel({Mover, Block}, Settings, Source, Found, Attached));
	EXPECT_EQ(Found.Comp.Get(), TargetComp);
	Block->Destroy();
	// The target's own body is still behind its socket, but it does not count as an obstruction.
	EXPECT_TRUE(Search(Settings));
}

TEST_F(FSnapSearch, AttachedSelectedActorsOfferSocketsButAreNeverTargetsNorMovedAlone)
{
	// The mover's own socket has a name that mates with nothing here, so a pair can only come from
	// the attached child.
	Pair(TEXT("Nut"), Facing(FVector(-10, 0, 0), MinusX), TEXT("Peg"), Facing(FVector(-10, 0, 0), MinusX));
	UStaticMeshComponent* ChildComp = nullptr;
	AActor* Child = Part(Mesh({{TEXT("Peg"), Facing(FVector(10, 0, 0), PlusX)}}), FTransform(FVector(0, 0, 30)), &ChildComp);
	Child->AttachToActor(Mover, FAttachmentTransformRules::KeepWorldTransform);
	ASSERT_TRUE(UMSSRBPLibrary::SearchSel({Mover, Child}, FSnapSettings(), Source, Found, Attached));
	// The search reports the selected actors that hang on another selected one, which the snap
	// needs to leave them out of the moves.
	EXPECT_TRUE(Attached.Contains(Child));
	EXPECT_EQ(Source.Comp.Get(), ChildComp);
	EXPECT_EQ(Found.Comp.Get(), TargetComp);
	ASSERT_TRUE(UMSSRBPLibrary::SnapActors({Mover, Child}, FSnapSettings(), true, Result));
	// Only the parent gets a transform. The child follows through its attachment, and a move of
	// its own would shift it twice.
	ASSERT_EQ(Result.NewTransforms.Num(), 1);
	EXPECT_EQ(Result.NewTransforms[0].Object.Get(), Mover);
	// The child's socket goes from (10, 0, 30) to (40, 0, 0).
	EXPECT_TRUE(Result.NewTransforms[0].T.GetLocation().Equals(FVector(30, 0, -30), 1e-3)) << Text(Result.NewTransforms[0].T);
}

TEST_F(FSnapSearch, RotationStepsKeepOnlyTheDeviationFromWholeSteps)
{
	struct FCase
	{
		const TCHAR* MoverName;
		const TCHAR* TargetName;
		FRotator MoverSocket;
		FVector DefaultSteps;
		FRotator Turn;
	};
	// On each axis the nearest whole step is kept and only the rest is turned away. A roll of 100
	// with steps of 90 leaves 10, so the turn is -10. With 360 the nearest step is 0 and all 100
	// are undone, while a step of 0 leaves the axis alone. In the last row a yaw of 30 is nearest
	// to 45, so the turn is +15.
	const FCase Cases[] = {
		// Rolled 100 degrees: a turn of 10 back, the sockets a quarter turn apart.
		{TEXT("Peg"), TEXT("Peg"), FRotator(0, 0, 100), FVector(90, 360, 360), FRotator(0, 0, -10)},
		{TEXT("Peg"), TEXT("Peg"), FRotator(0, 0, 100), FVector(360, 360, 360), FRotator(0, 0, -100)},
		{TEXT("Peg"), TEXT("Peg"), FRotator(0, 0, 100), FVector(0, 360, 360), FRotator(0, 0, 0)},
		// The source's steps (yaw by 15) when only it has a token.
		{TEXT("Peg_RZ15"), TEXT("Peg"), FRotator(0, 20, 0), FVector(90, 360, 360), FRotator(0, -5, 0)},
		{TEXT("Peg"), TEXT("Peg"), FRotator(0, 20, 0), FVector(90, 360, 360), FRotator(0, -20, 0)},
		// The target's steps win over the source's (by 15 the turn would be 0).
		{TEXT("Peg_RZ15"), TEXT("Peg_RZ45"), FRotator(0, 30, 0), FVector(90, 360, 360), FRotator(0, 15, 0)},
	};
	for (const FCase& Case : Cases)
	{
		// Only the mover's socket is rotated between cases. The target's stays square to the axes,
		// so the whole expected turn comes from the mover's side.
		Pair(Case.MoverName, FTransform(Case.MoverSocket, FVector(10, 0, 0)), Case.TargetName, Facing(FVector(-10, 0, 0), MinusX));
		FSnapSettings Settings;
		Settings.DefaultRotSnap = Case.DefaultSteps;
		ASSERT_TRUE(Snap(Settings)) << TCHAR_TO_UTF8(Case.MoverName);
		// Turning the mover also swings its socket around, so the move has to make up for that.
		// The check below therefore asks for the socket's place and not the actor's.
		const FRotator Turned = Mover->GetActorRotation();
		EXPECT_TRUE(Turned.Equals(Case.Turn, 1e-3)) << TCHAR_TO_UTF8(Case.MoverName) << " " << TCHAR_TO_UTF8(*Turned.ToString());
		// The source socket now sits on the target socket.
		EXPECT_TRUE(UMSSRBPLibrary::GetSocketTransform(Result.SourceSocket).GetLocation().Equals(FVector(40, 0, 0), 1e-3));
		Mover->Destroy();
		Target->Destroy();
	}
}

TEST_F(FSnapSearch, ScaleFollowsTheSocketRatioOnSwitchedAxes)
{
	struct FCase
	{
		const TCHAR* MoverName;
		const TCHAR* TargetName;
		FVector Scale;
	};
	// The target's socket has scale 2 and the mover's 1, so the ratio is 2 on each axis. A zero
	// scale token, on either side, switches its axis off, and the mover keeps its scale of 1
	// there.
	const FCase Cases[] = {
		{TEXT("Peg"), TEXT("Peg"), FVector(2, 2, 2)},
		{TEXT("Peg"), TEXT("Peg_SZ0"), FVector(2, 2, 1)},
		{TEXT("Peg_SX0_SY0"), TEXT("Peg"), FVector(1, 1, 2)},
	};
	for (const FCase& Case : Cases)
	{
		Pair(Case.MoverName, Facing(FVector(10, 0, 0), PlusX), Case.TargetName, Facing(FVector(-10, 0, 0), MinusX, FVector(2)));
		ASSERT_TRUE(Snap()) << TCHAR_TO_UTF8(Case.TargetName);
		EXPECT_TRUE(Mover->GetActorScale3D().Equals(Case.Scale, 1e-6)) << TCHAR_TO_UTF8(Case.TargetName) << " " << Text(Mover->GetActorScale3D());
		Mover->Destroy();
		Target->Destroy();
	}
}

TEST_F(FSnapSearch, LocationsLandOnASinglePrecisionThousandthGrid)
{
	// The grid step is the float nearest to a thousandth, widened to double, which is not the same
	// as the double 0.001. The exact comparison below would fail with the latter.
	const double G = double(0.001f);
	for (const double X : {10.0004, 10.0006})
	{
		// The peg is at the mover's origin, so the new location is the target socket's own, x = X,
		// before rounding.
		Mover = Part(Mesh({{TEXT("Peg"), Facing(FVector::ZeroVector, PlusX)}}), FTransform::Identity, &MoverComp);
		Target = Part(Mesh({{TEXT("Peg"), Facing(FVector(X - 50.0, 0, 0), MinusX)}}), FTransform(FVector(50, 0, 0)), &TargetComp);
		ASSERT_TRUE(Snap(FSnapSettings(), true));
		// 10.0004 is about 10000.4 steps and goes down to 10000, while 10.0006 goes up to 10001.
		EXPECT_EQ(Result.NewTransforms[0].T.GetLocation().X, (X < 10.0005 ? 10000.0 : 10001.0) * G);
		Mover->Destroy();
		Target->Destroy();
	}
}

TEST_F(FSnapSearch, SearchOnlyReportsAndAttachmentFollowsTheTargetToken)
{
	Pair(TEXT("Peg"), Facing(FVector(10, 0, 0), PlusX), TEXT("Peg_A"), Facing(FVector(-10, 0, 0), MinusX));
	ASSERT_TRUE(Snap(FSnapSettings(), true));
	EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector::ZeroVector, 0.0));
	EXPECT_EQ(Mover->GetAttachParentActor(), nullptr);
	// The target's token is reported even when nothing is applied, so a caller can still act on
	// it.
	EXPECT_TRUE(Result.SnapParams.bAttach);
	EXPECT_TRUE(Result.NewTransforms[0].T.GetLocation().Equals(FVector(30, 0, 0), 1e-3));

	// Two movers: nothing is attached.
	AActor* Other = Part(Mesh({}), FTransform(FVector(0, 0, -100)));
	// This one really moves the mover, which is why it is put back at the origin before the next
	// snap.
	ASSERT_TRUE(UMSSRBPLibrary::SnapActors({Mover, Other}, FSnapSettings(), false, Result));
	EXPECT_EQ(Mover->GetAttachParentActor(), nullptr);

	// One mover onto a static mesh: attached without a socket name.
	Mover->SetActorLocation(FVector::ZeroVector);
	ASSERT_TRUE(Snap());
	// The attachment goes to the very component that owns the target socket, and the location
	// check that follows shows that attaching keeps the snapped place.
	EXPECT_EQ(Mover->GetRootComponent()->GetAttachParent(), TargetComp);
	EXPECT_EQ(Mover->GetRootComponent()->GetAttachSocketName(), NAME_None);
	EXPECT_TRUE(Mover->GetActorLocation().Equals(FVector(30, 0, 0), 1e-3));
}

TEST_F(FSnapSearch, AFailedSnapKeepsThePairButNotTheMoves)
{
	Pair(TEXT("Peg"), Facing(FVector(10, 0, 0), PlusX), TEXT("Peg"), Facing(FVector(-10, 0, 0), MinusX));
	ASSERT_TRUE(Snap(FSnapSettings(), true));
	// Far out of reach. The mover is still at the origin, since the first snap only searched.
	Target->SetActorLocation(FVector(500, 0, 0));
	EXPECT_FALSE(Snap(FSnapSettings(), true));
	// Result still names the pair of the earlier success. The emptied moves are what tells a
	// caller there is nothing to apply.
	EXPECT_EQ(Result.TargetSocket.Comp.Get(), TargetComp);
	EXPECT_TRUE(Result.NewTransforms.IsEmpty());
}

TEST_F(FSnapSearch, UpdatedResultsFollowAMovedTarget)
{
	Pair(TEXT("Peg"), Facing(FVector(10, 0, 0), PlusX), TEXT("Peg"), Facing(FVector(-10, 0, 0), MinusX));
	ASSERT_TRUE(Snap(FSnapSettings(), true));
	TArray<FObjectAndTransform> Updated;
	// False here means that nothing changed. The transforms are filled in all the same, equal to
	// the stored ones.
	EXPECT_FALSE(UMSSRBPLibrary::UpdateResult(Result, Updated));
	ASSERT_EQ(Updated.Num(), 1);
	EXPECT_TRUE(Updated[0].T.Equals(Result.NewTransforms[0].T, 0.0));
	Target->SetActorLocation(FVector(60, 0, 0));
	EXPECT_TRUE(UMSSRBPLibrary::UpdateResult(Result, Updated));
	// The target went from 50 to 60, so the move's goal shifts by the same 10.
	EXPECT_TRUE(Updated[0].T.GetLocation().Equals(Result.NewTransforms[0].T.GetLocation() + FVector(10, 0, 0), 1e-6)) << Text(Updated[0].T);
	Target->Destroy();
	// A lost target also gives false, so the return value alone does not tell it from one that has
	// not moved.
	EXPECT_FALSE(UMSSRBPLibrary::UpdateResult(Result, Updated));
}

TEST_F(FSnapSearch, ComponentsSnapWithinOneActor)
{
	AActor* Actor = World()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UStaticMeshComponent* Base = AddMesh(Actor, Mesh({{TEXT("Peg"), Facing(FVector(-10, 0, 0), MinusX)}}), FTransform(FVector(50, 0, 0)));
	UStaticMeshComponent* Arm = AddMesh(Actor, Mesh({{TEXT("Peg"), Facing(FVector(10, 0, 0), PlusX)}}), FTransform(FVector(0, 0, 0)));
	// Only the arm is selected, so the other component of the same actor may serve as its target.
	// The arm's socket goes from x = 10 to 40, which puts the arm at 30.
	ASSERT_TRUE(UMSSRBPLibrary::SnapComponents({Arm}, FSnapSettings(), false, Result));
	EXPECT_EQ(Result.TargetSocket.Comp.Get(), Base);
	EXPECT_TRUE(Arm->GetComponentLocation().Equals(FVector(30, 0, 0), 1e-3)) << Text(Arm->GetComponentLocation());
}

TEST_F(FSnapSearch, AnInstancedTargetOffersTheSocketOfTheInstanceThatOverlaps)
{
	Mover = Part(Mesh({{TEXT("Peg"), Facing(FVector(10, 0, 0), PlusX)}}), FTransform::Identity, &MoverComp);
	Target = World()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UInstancedStaticMeshComponent* Rack =
		AddMesh<UInstancedStaticMeshComponent>(Target, Mesh({{TEXT("Peg"), Facing(FVector(-10, 0, 0), MinusX)}}), FTransform::Identity);
	// Both instances reach into the search sphere; the second one's socket is the closer.
	Rack->AddInstance(FTransform(FVector(0, 60, 0)));
	Rack->AddInstance(FTransform(FVector(35, 0, 0)));
	FSnapSettings Settings;
	// The instanced class has to be listed itself, although it derives from the static mesh
	// component.
	Settings.TargetComponentClasses = {UInstancedStaticMeshComponent::StaticClass()};

	ASSERT_TRUE(Search(Settings));
	EXPECT_EQ(Found.Comp.Get(), Rack);
	// The second instance's socket is at x = 25, 15 from the mover's. The first one's, at (-10,
	// 60, 0), is about 63 away.
	EXPECT_EQ(Found.Index, 1);
	EXPECT_TRUE(Found.T.GetLocation().Equals(FVector(25, 0, 0), 1e-3)) << Text(Found.T);

	// The search over a copy of the scene (the asynchronous one) finds the same instance.
	FSnapSocket CopySource;
	FSnapSocket CopyFound;
	// The copy is taken and searched within one statement, so the temporary reference keeps it
	// alive for the whole search.
	ASSERT_TRUE(UMSSRBPLibrary::SearchSel(*FSnapSceneCopy::Capture({Mover}, Settings), {Mover}, Settings, CopySource, CopyFound, Attached));
	EXPECT_EQ(CopyFound, Found);
	// Compared separately because socket equality ignores the transform.
	EXPECT_TRUE(CopyFound.T.Equals(Found.T, 1e-6)) << Text(CopyFound.T);

	ASSERT_TRUE(Snap(Settings, true));
	ASSERT_EQ(Result.NewTransforms.Num(), 1);
	// The instance's socket at 25 less the 10 from the mover's origin to its own socket.
	EXPECT_TRUE(Result.NewTransforms[0].T.GetLocation().Equals(FVector(15, 0, 0), 1e-3)) << Text(Result.NewTransforms[0].T);

	// An instance out of reach is no candidate, nor is a class that is not listed exactly.
	Rack->UpdateInstanceTransform(1, FTransform(FVector(400, 0, 0)), false, true);
	ASSERT_TRUE(Search(Settings));
	// With the closer instance gone, the first one, still in reach, takes its place.
	EXPECT_EQ(Found.Index, 0);
	// The default settings do not list the instanced class, so the same scene gives no pair.
	EXPECT_FALSE(Search());
}
