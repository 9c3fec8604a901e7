/*
 * Checks how an aligner places a follower path along a master path. The fixture builds a straight
 * master on a composite that logs the fractions it is asked for, so a test can read off which
 * samples a move passes and in what order. Other tests read the follower's pivot and axes from its
 * matrices after a move. The aligner keeps a current sample index between calls, so what one call
 * evaluates depends on where the previous one stopped.
 */
#include "SweepFixture.h"

#include "VornicLinePathAligner.h"

using namespace Vornic;
using namespace VornicTest;

namespace
{

// A composite that records the length fractions it is evaluated at.
class RecordingComposite : public CVornicBasicPathComposite
{
public:
	CVornic3DVertex Evaluate(double u, bool raw) override
	{
		evaluated.push_back(u);
		return CVornicBasicPathComposite::Evaluate(u, raw);
	}
	std::vector<double> evaluated;
};

// Takes rows 0 to 2 of one column. The tests read columns 0 to 2 as the x, y and z axes and column
// 3 as the position.
CVornic3DVertex Column(const CVornicMatrix& m, int c)
{
	return CVornic3DVertex(m.M(0, c), m.M(1, c), m.M(2, c));
}

void ExpectNear(const CVornic3DVertex& v, double x, double y, double z, const char* what)
{
	EXPECT_NEAR(v.X(), x, 1e-9) << what;
	EXPECT_NEAR(v.Y(), y, 1e-9) << what;
	EXPECT_NEAR(v.Z(), z, 1e-9) << what;
}

class Aligner : public SweepFixture
{
protected:
	// A straight master along +X from the origin, length 10, ten samples.
	CVornicLinePath* StraightMaster(RecordingComposite** recorder = nullptr)
	{
		auto* composite = new RecordingComposite();
		// Each segment is one unit long, so the join after k segments lies at x = k, which is
		// length fraction k/10. The position checks rely on this.
		for (int i = 0; i < 10; ++i)
			composite->PushSubPath(new CVornicBasicPathLineSegment(CVornicNormal(CVornic3DVertex(i, 0, 0), CVornic3DVertex(0, 0, 1)),
				CVornicNormal(CVornic3DVertex(i + 1, 0, 0), CVornic3DVertex(0, 0, 1))));
		CVornicLinePath* path = CVornicLinePath::Create(m_document);
		path->SetBasicPath(composite);
		if (recorder != nullptr)
			*recorder = composite;
		return path;
	}
};

} // namespace

TEST_F(Aligner, WalksOneSampleAtATime)
{
	RecordingComposite* recorder = nullptr;
	CVornicLinePath* master = StraightMaster(&recorder);
	CVornicLinePath* follower = Square();
	CVornicLinePathAligner aligner(master, follower);
	const std::vector<double> samples = aligner.SampleParameters();
	// The checks below index up to samples[5], so a shorter list has to stop the test here.
	ASSERT_GE(samples.size(), 8u);
	// Drops whatever was logged during set-up, so that only the evaluations of the next AlignAt
	// remain.
	recorder->evaluated.clear();
	aligner.AlignAt(samples[5], 5);
	// The walk starts at index 0 and logs just the samples it steps onto, 1 to 5.
	EXPECT_EQ(recorder->evaluated, (std::vector<double>{samples[1], samples[2], samples[3], samples[4], samples[5]}));
	EXPECT_EQ(aligner.CurrentSampleIndex(), 5u);
	// Going back passes the current sample again.
	recorder->evaluated.clear();
	aligner.AlignAt(samples[3], 3);
	EXPECT_EQ(recorder->evaluated, (std::vector<double>{samples[5], samples[4], samples[3]}));
	recorder->evaluated.clear();
	// Forward from 3 to 4 logs the target alone; the starting sample is repeated only on the way
	// back.
	aligner.AlignAt(samples[4], 4);
	EXPECT_EQ(recorder->evaluated, std::vector<double>{samples[4]});

	// No sample parameters: beginning and end do nothing.
	CVornicLinePathAligner empty(master, follower, {});
	recorder->evaluated.clear();
	empty.AlignAtBegin();
	empty.AlignAtEnd();
	EXPECT_TRUE(recorder->evaluated.empty());
}

TEST_F(Aligner, AJumpAcrossAQuarterMillionSamplesWalksThemWithoutDeepCalls)
{
	CVornicLinePath* master = StraightMaster();
	CVornicLinePath* follower = Square();
	std::vector<double> samples(250000);
	// i / 249999 runs from exactly 0 to exactly 1, so the last sample is the master's end at x =
	// 10.
	for (size_t i = 0; i < samples.size(); ++i)
		samples[i] = static_cast<double>(i) / static_cast<double>(samples.size() - 1);
	CVornicLinePathAligner aligner(master, follower, samples);
	aligner.SetApplyFollowerRotation(false);
	aligner.AlignAtEnd();
	EXPECT_EQ(aligner.CurrentSampleIndex(), samples.size() - 1);
	ExpectNear(Column(follower->GetPivotGlobalTransform(), 3), 10, 0, 0, "pivot");
	aligner.AlignAtBegin();
	EXPECT_EQ(aligner.CurrentSampleIndex(), 0u);
}

TEST_F(Aligner, WithoutRotationOnlyThePivotMoves)
{
	CVornicLinePath* master = StraightMaster();
	CVornicLinePath* follower = Square();
	// This offset must not survive in the pivot, which has to end at (10, 0, 0) and not at (10, 7,
	// 0).
	follower->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 7, 0));
	CVornicLinePathAligner aligner(master, follower);
	aligner.SetApplyFollowerRotation(false);
	aligner.AlignAtEnd();
	const CVornicMatrix local = follower->LocalMatrix();
	// The comparisons convert to 1 or 0, so column c is expected to be the c-th unit axis.
	for (int c = 0; c < 3; ++c)
		ExpectNear(Column(local, c), c == 0, c == 1, c == 2, "axis");
	ExpectNear(Column(follower->GetPivotGlobalTransform(), 3), 10, 0, 0, "pivot");
}

// The follower's normal (+Z) turns onto the travel direction (+X); in normal mode its y axis
// then turns onto the master's normal (+Z); the twist turns it further about the travel.
TEST_F(Aligner, RotationsFollowTangentNormalAndTwist)
{
	CVornicLinePath* master = StraightMaster();
	struct Case
	{
		const char* name;
		int mode;
		double twist;
		bool ignoreNormal;
	};
	for (const Case& c : {Case{"normal mode", 0, 0.0, false}, Case{"no second rotation", 2, 0.0, false},
			 Case{"twisted, no second rotation", 2, kPi / 2, false}, Case{"normal rotation ignored", 0, kPi / 2, true}})
	{
		// Aligning changes the follower's transform, so each case starts from a new one.
		CVornicLinePath* follower = Square();
		CVornicLinePathAligner aligner(master, follower);
		aligner.SetFollowerAlignmentMode(static_cast<enumFollowerAlignmentMode>(c.mode));
		aligner.SetExtraZRotation(c.twist);
		aligner.IgnoreNormalRotation(c.ignoreNormal);
		aligner.AlignAt(aligner.SampleParameters()[3], 3);
		const CVornicMatrix world = follower->LocalToWorldMatrix(true);
		ExpectNear(Column(world, 2), 1, 0, 0, c.name);
		ExpectNear(Column(follower->GetPivotGlobalTransform(), 3), 3, 0, 0, c.name);

		// The plain turn of Z onto X, which the other cases are measured against.
		const CVornic3DVertex plainY = Column(CVornicMatrix::CreateRotation(CVornic3DVertex(0, 0, 1), CVornic3DVertex(1, 0, 0), CVornic3DVertex()), 1);
		const CVornic3DVertex y = Column(world, 1);
		// Three outcomes for y: on the master's normal in normal mode, a quarter turn from plainY
		// when only the twist applies, and plainY itself otherwise. The last case lands in the
		// third branch although its twist is kPi / 2, so ignoring the normal rotation drops the
		// twist too.
		if (c.mode == 0 && !c.ignoreNormal)
			ExpectNear(y, 0, 0, 1, c.name);
		else if (c.twist != 0.0 && !c.ignoreNormal)
		{
			// Both dot products are zero for a quarter turn about X in either direction; the sign
			// of the twist is not tested.
			EXPECT_NEAR(y * plainY, 0.0, 1e-9) << c.name;
			EXPECT_NEAR(y * CVornic3DVertex(1, 0, 0), 0.0, 1e-9) << c.name;
		}
		else
			ExpectNear(y, plainY.X(), plainY.Y(), plainY.Z(), c.name);
	}
}
