#include "../Foundation/MemoryArchive.h"
#include "VornicBasicTable.h"
#include "VornicBoundingBox.h"
#include "VornicLoop.h"
#include "VornicLoops.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vornic;

namespace
{
std::vector<unsigned int> Points(const CVornicEdge* edge)
{
	std::vector<unsigned int> out;
	for (unsigned int i = 0; i < edge->PointCount(); ++i)
		out.push_back(edge->VertexIndex(i));
	return out;
}

std::vector<std::vector<unsigned int>> Edges(const CVornicLoop* loop)
{
	std::vector<std::vector<unsigned int>> out;
	for (unsigned int i = 0; i < loop->Size(); ++i)
		out.push_back(Points(loop->At(i)));
	return out;
}
} // namespace

TEST(Loops, EdgesAreAddedAndReshaped)
{
	CVornicPtr<CVornicLoop> loop = new CVornicLoop();
	EXPECT_EQ(loop->At(0), nullptr);
	EXPECT_EQ(loop->AddEdge(3, 9), 0u);
	EXPECT_EQ(Points(loop->At(0)), (std::vector<unsigned int>{3, 9}));
	EXPECT_EQ(loop->At(loop->Size()), nullptr);
	EXPECT_EQ((*loop)[-1], nullptr);
	const int five[5] = {1, 2, 3, 4, 5};
	EXPECT_EQ(loop->AddEdge(five, 5), 1u);
	EXPECT_EQ(Points(loop->At(1)), (std::vector<unsigned int>{1, 2, 3, 4, 5}));

	const int four[4] = {7, 6, 5, 4};
	CVornicEdge target(four, 4);
	loop->ModifyEdgeAt(0, &target); // two points grow to four
	EXPECT_EQ(Points(loop->At(0)), (std::vector<unsigned int>{7, 6, 5, 4}));
	loop->ModifyEdgeAt(1, &target); // five shrink to four
	EXPECT_EQ(Points(loop->At(1)), (std::vector<unsigned int>{7, 6, 5, 4}));
	loop->ModifyEdgeAt(9, &target);
	EXPECT_EQ(loop->AddEdge(target), 2u);
	*loop->At(2)->At(0) = 0;
	EXPECT_EQ(target.VertexIndex(0), 7u); // a copy was appended

	CVornicPtr<CVornicLoop> used = new CVornicLoop();
	used->AddEdge(4, 2);
	used->AddEdge(2, 7);
	std::vector<unsigned long> indices = {99};
	used->UsedIndexes(indices);
	EXPECT_EQ(indices, (std::vector<unsigned long>{2, 4, 7}));
	used->Reset();
	EXPECT_EQ(used->Size(), 0u);
}

TEST(Loops, SubdivisionIntoConnectedLoops)
{
	CVornicPtr<CVornicLoops> set = new CVornicLoops(true);
	EXPECT_TRUE(set->IsEdges());
	auto* mixed = new CVornicLoop();
	mixed->AddEdge(0, 1);
	mixed->AddEdge(1, 2);
	mixed->AddEdge(5, 6);
	mixed->AddEdge(2, 0);
	auto* twins = new CVornicLoop();
	twins->AddEdge(3, 4);
	const int later[3] = {3, 8, 4};
	twins->AddEdge(later, 3);
	// An inner point shared with another edge does not connect them.
	twins->AddEdge(8, 9);
	set->SetLoopsTable({mixed, nullptr, twins});

	set->SubDivideIntoConnectedLoops();
	std::vector<CVornicLoop*> loops;
	set->LoopsTable(loops);
	ASSERT_EQ(loops.size(), 4u);
	using E = std::vector<std::vector<unsigned int>>;
	EXPECT_EQ(Edges(loops[0]), (E{{0, 1}, {1, 2}, {2, 0}}));
	EXPECT_EQ(Edges(loops[1]), (E{{5, 6}}));
	EXPECT_EQ(Edges(loops[2]), (E{{3, 8, 4}})); // the later edge with the same ends wins
	EXPECT_EQ(Edges(loops[3]), (E{{8, 9}}));
}

TEST(Loops, ArchiveRoundTripAppendsAfterWhatIsHeld)
{
	CVornicPtr<CVornicLoops> source = new CVornicLoops(true);
	source->VerticiesTable()->PushBack(new CVornic3DVertex(1, 2, 3));
	auto* loop = new CVornicLoop();
	loop->AddEdge(0, 1);
	const int three[3] = {4, 5, 6};
	loop->AddEdge(three, 3);
	source->SetLoopsTable({loop});
	VornicTest::MemoryArchive out(false);
	ASSERT_TRUE(source->WriteIntoArchive(&out));

	// Loops and edges already held stay in front of the ones read.
	CVornicPtr<CVornicLoops> target = new CVornicLoops(true);
	auto* held = new CVornicLoop();
	held->AddEdge(8, 9);
	target->SetLoopsTable({held});
	VornicTest::MemoryArchive in(true, out.Bytes());
	ASSERT_TRUE(target->ReadFromArchive(&in));
	std::vector<CVornicLoop*> loops;
	target->LoopsTable(loops);
	ASSERT_EQ(loops.size(), 2u);
	using E = std::vector<std::vector<unsigned int>>;
	EXPECT_EQ(Edges(loops[0]), (E{{8, 9}}));
	EXPECT_EQ(Edges(loops[1]), (E{{0, 1}, {4, 5, 6}}));
	EXPECT_EQ(in.RemainingBytes(), 0u); // the box that follows the loops was read

	// A set with no loops still carries its box.
	CVornicPtr<CVornicLoops> empty = new CVornicLoops(true);
	VornicTest::MemoryArchive emptyOut(false);
	ASSERT_TRUE(empty->WriteIntoArchive(&emptyOut));
	CVornicPtr<CVornicLoops> reread = new CVornicLoops(true);
	VornicTest::MemoryArchive emptyIn(true, emptyOut.Bytes());
	ASSERT_TRUE(reread->ReadFromArchive(&emptyIn));
	EXPECT_EQ(emptyIn.RemainingBytes(), 0u);
	VornicTest::MemoryArchive truncated(true, std::vector<uint8_t>(emptyOut.Bytes().begin(), emptyOut.Bytes().end() - 1));
	EXPECT_FALSE(CVornicPtr<CVornicLoops>(new CVornicLoops(true))->ReadFromArchive(&truncated));

	// Edges of a loop read into a loop that holds edges come after them.
	VornicTest::MemoryArchive loopOut(false);
	ASSERT_TRUE(loop->ArchiveReadWrite(loopOut));
	CVornicPtr<CVornicLoop> grown = new CVornicLoop();
	grown->AddEdge(7, 7);
	VornicTest::MemoryArchive loopIn(true, loopOut.Bytes());
	ASSERT_TRUE(grown->ArchiveReadWrite(loopIn));
	EXPECT_EQ(Edges(grown.get()), (E{{7, 7}, {0, 1}, {4, 5, 6}}));

	// A loop reads and writes its record through its own routines as well.
	VornicTest::MemoryArchive directOut(false);
	ASSERT_TRUE(loop->WriteIntoArchive(&directOut));
	EXPECT_EQ(directOut.Bytes(), loopOut.Bytes());
	CVornicPtr<CVornicLoop> direct = new CVornicLoop();
	VornicTest::MemoryArchive directIn(true, directOut.Bytes());
	ASSERT_TRUE(direct->ReadFromArchive(&directIn));
	EXPECT_EQ(Edges(direct.get()), (E{{0, 1}, {4, 5, 6}}));

	// A set cut off inside its loop's last edge keeps the loop, with the edge it was reading.
	VornicTest::MemoryArchive boxOut(false);
	ASSERT_TRUE(CVornicBoundingBox().WriteIntoArchive(&boxOut));
	const std::vector<uint8_t>& whole = out.Bytes();
	const size_t lastIndexAndBox = 4 + boxOut.Bytes().size();
	VornicTest::MemoryArchive cut(true, std::vector<uint8_t>(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(lastIndexAndBox)));
	CVornicPtr<CVornicLoops> partial = new CVornicLoops(true);
	EXPECT_FALSE(partial->ReadFromArchive(&cut));
	std::vector<CVornicLoop*> kept;
	partial->LoopsTable(kept);
	ASSERT_EQ(kept.size(), 1u);
	ASSERT_EQ(kept[0]->Size(), 2u);
	EXPECT_EQ(Points(kept[0]->At(0)), (std::vector<unsigned int>{0, 1}));
}
