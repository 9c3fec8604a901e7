// Mesh connectivity as corner tables (three corners a face; each corner knows its vertex and the
// corner opposite it across the face's edge), the seam-aware view of one attribute, and the two
// traversals that fix the order in which attribute values are stored.
#pragma once

#include <cstdint>
#include <vector>

namespace VornicDraco::Detail
{
constexpr int32_t Invalid = -1;

inline int32_t NextCorner(int32_t Corner)
{
	return Corner < 0 ? Invalid : ((Corner % 3) == 2 ? Corner - 2 : Corner + 1);
}
inline int32_t PreviousCorner(int32_t Corner)
{
	return Corner < 0 ? Invalid : ((Corner % 3) == 0 ? Corner + 2 : Corner - 1);
}

class FCornerTable
{
public:
	void Reset(int32_t NumFaces, int32_t ReserveVertices)
	{
		CornerToVertex.assign(size_t(NumFaces) * 3, Invalid);
		Opposites.assign(size_t(NumFaces) * 3, Invalid);
		VertexCorners.clear();
		VertexCorners.reserve(size_t(ReserveVertices));
	}

	int32_t NumCorners() const { return int32_t(CornerToVertex.size()); }
	int32_t NumFaces() const { return NumCorners() / 3; }
	int32_t NumVertices() const { return int32_t(VertexCorners.size()); }

	int32_t Next(int32_t Corner) const { return NextCorner(Corner); }
	int32_t Previous(int32_t Corner) const { return PreviousCorner(Corner); }
	int32_t Opposite(int32_t Corner) const { return Corner < 0 ? Invalid : Opposites[size_t(Corner)]; }
	int32_t Vertex(int32_t Corner) const { return Corner < 0 ? Invalid : CornerToVertex[size_t(Corner)]; }
	int32_t LeftMostCorner(int32_t Vertex) const
	{
		return (Vertex < 0 || Vertex >= NumVertices()) ? Invalid : VertexCorners[size_t(Vertex)];
	}
	int32_t SwingLeft(int32_t Corner) const { return Next(Opposite(Next(Corner))); }
	int32_t SwingRight(int32_t Corner) const { return Previous(Opposite(Previous(Corner))); }
	int32_t GetLeftCorner(int32_t Corner) const { return Opposite(Previous(Corner)); }
	int32_t GetRightCorner(int32_t Corner) const { return Opposite(Next(Corner)); }
	bool IsOnBoundary(int32_t Vertex) const { return SwingLeft(LeftMostCorner(Vertex)) == Invalid; }

	void SetOpposites(int32_t A, int32_t B)
	{
		Opposites[size_t(A)] = B;
		Opposites[size_t(B)] = A;
	}
	void MapCornerToVertex(int32_t Corner, int32_t Vertex) { CornerToVertex[size_t(Corner)] = Vertex; }
	int32_t AddNewVertex()
	{
		VertexCorners.push_back(Invalid);
		return NumVertices() - 1;
	}
	void SetLeftMostCorner(int32_t Vertex, int32_t Corner)
	{
		if (Vertex >= 0 && Vertex < NumVertices())
		{
			VertexCorners[size_t(Vertex)] = Corner;
		}
	}
	void MakeVertexIsolated(int32_t Vertex) { SetLeftMostCorner(Vertex, Invalid); }

private:
	std::vector<int32_t> CornerToVertex;
	std::vector<int32_t> Opposites;
	std::vector<int32_t> VertexCorners;
};

// One attribute's view of the connectivity: seam edges cut the mesh, so a vertex of the table
// splits into one attribute vertex per wedge between seams.
class FAttributeCornerTable
{
public:
	void InitEmpty(const FCornerTable* InBase)
	{
		Base = InBase;
		EdgeOnSeam.assign(size_t(Base->NumCorners()), 0);
		VertexOnSeam.assign(size_t(Base->NumVertices()), 0);
		CornerToVertex.assign(size_t(Base->NumCorners()), Invalid);
		VertexLeftMost.clear();
	}
	void AddSeamEdge(int32_t Corner)
	{
		EdgeOnSeam[size_t(Corner)] = 1;
		MarkVertexOnSeam(Base->Vertex(Base->Next(Corner)));
		MarkVertexOnSeam(Base->Vertex(Base->Previous(Corner)));
		const int32_t Opp = Base->Opposite(Corner);
		if (Opp != Invalid)
		{
			EdgeOnSeam[size_t(Opp)] = 1;
			MarkVertexOnSeam(Base->Vertex(Base->Next(Opp)));
			MarkVertexOnSeam(Base->Vertex(Base->Previous(Opp)));
		}
	}
	// Splits the vertices along the seams; false when the connectivity is inconsistent.
	bool RecomputeVertices()
	{
		VertexLeftMost.clear();
		int32_t NumNew = 0;
		const int32_t Limit = Base->NumCorners() + 1;
		for (int32_t V = 0; V < Base->NumVertices(); ++V)
		{
			const int32_t Start = Base->LeftMostCorner(V);
			if (Start == Invalid)
			{
				continue;
			}
			int32_t Current = NumNew++;
			int32_t First = Start;
			if (VertexOnSeam[size_t(V)])
			{
				// Swing left to the first wedge after a seam.
				int32_t Act = SwingLeft(First);
				int32_t Steps = 0;
				while (Act != Invalid)
				{
					First = Act;
					Act = SwingLeft(Act);
					if (Act == Start || ++Steps > Limit)
					{
						return false;
					}
				}
			}
			CornerToVertex[size_t(First)] = Current;
			VertexLeftMost.push_back(First);
			int32_t Act = Base->SwingRight(First);
			int32_t Steps = 0;
			while (Act != Invalid && Act != First)
			{
				if (++Steps > Limit)
				{
					return false;
				}
				if (EdgeOnSeam[size_t(Base->Next(Act))])
				{
					Current = NumNew++;
					VertexLeftMost.push_back(Act);
				}
				CornerToVertex[size_t(Act)] = Current;
				Act = Base->SwingRight(Act);
			}
		}
		return true;
	}

	int32_t NumCorners() const { return Base->NumCorners(); }
	int32_t NumFaces() const { return Base->NumFaces(); }
	int32_t NumVertices() const { return int32_t(VertexLeftMost.size()); }
	int32_t Next(int32_t Corner) const { return NextCorner(Corner); }
	int32_t Previous(int32_t Corner) const { return PreviousCorner(Corner); }
	int32_t Opposite(int32_t Corner) const
	{
		return (Corner < 0 || EdgeOnSeam[size_t(Corner)]) ? Invalid : Base->Opposite(Corner);
	}
	int32_t Vertex(int32_t Corner) const { return Corner < 0 ? Invalid : CornerToVertex[size_t(Corner)]; }
	int32_t LeftMostCorner(int32_t Vertex) const
	{
		return (Vertex < 0 || Vertex >= NumVertices()) ? Invalid : VertexLeftMost[size_t(Vertex)];
	}
	int32_t SwingLeft(int32_t Corner) const { return Next(Opposite(Next(Corner))); }
	int32_t SwingRight(int32_t Corner) const { return Previous(Opposite(Previous(Corner))); }
	int32_t GetLeftCorner(int32_t Corner) const { return Opposite(Previous(Corner)); }
	int32_t GetRightCorner(int32_t Corner) const { return Opposite(Next(Corner)); }
	bool IsOnBoundary(int32_t Vertex) const
	{
		const int32_t Corner = LeftMostCorner(Vertex);
		return Corner == Invalid || SwingLeft(Corner) == Invalid;
	}
	// Whether the table vertex of the corner lies on a seam of this attribute.
	bool IsCornerOnSeam(int32_t Corner) const
	{
		const int32_t V = Base->Vertex(Corner);
		return V >= 0 && size_t(V) < VertexOnSeam.size() && VertexOnSeam[size_t(V)];
	}

private:
	void MarkVertexOnSeam(int32_t Vertex)
	{
		if (Vertex >= 0 && size_t(Vertex) < VertexOnSeam.size())
		{
			VertexOnSeam[size_t(Vertex)] = 1;
		}
	}

	const FCornerTable* Base = nullptr;
	std::vector<uint8_t> EdgeOnSeam;
	std::vector<uint8_t> VertexOnSeam;
	std::vector<int32_t> CornerToVertex;
	std::vector<int32_t> VertexLeftMost;
};

// The corners around the vertex of a corner: swinging left from it, then (at a boundary) right.
template <class TTable>
class TVertexCorners
{
public:
	TVertexCorners(const TTable& InTable, int32_t InStart) : Table(InTable), Start(InStart), Corner(InStart) {}
	bool End() const { return Corner == Invalid; }
	int32_t Get() const { return Corner; }
	void Next()
	{
		if (++Steps > Table.NumCorners())
		{
			Corner = Invalid;
			return;
		}
		if (bLeft)
		{
			Corner = Table.SwingLeft(Corner);
			if (Corner == Invalid)
			{
				Corner = Table.SwingRight(Start);
				bLeft = false;
			}
			else if (Corner == Start)
			{
				Corner = Invalid;
			}
		}
		else
		{
			Corner = Table.SwingRight(Corner);
		}
	}

private:
	const TTable& Table;
	int32_t Start;
	int32_t Corner;
	bool bLeft = true;
	int32_t Steps = 0;
};

// The order in which an attribute's values are stored: value i belongs to the table vertex first
// reached in the traversal at corner DataToCorner[i].
struct FEncodingData
{
	std::vector<int32_t> DataToCorner;
	std::vector<int32_t> VertexToData;
	int32_t NumValues = 0;

	void Init(int32_t NumVertices)
	{
		DataToCorner.clear();
		DataToCorner.reserve(size_t(NumVertices));
		VertexToData.assign(size_t(NumVertices), 0);
		NumValues = 0;
	}
};

// What a traversal records at each newly reached vertex: the point of the corner (the order of
// points for the attribute decoders) and the value index of the vertex.
template <class TTable>
class TTraversal
{
public:
	TTraversal(const TTable& InTable, const std::vector<uint32_t>& InCornerToPoint, FEncodingData& InEncoding,
		std::vector<uint32_t>& InPointIds)
		: Table(InTable), CornerToPoint(InCornerToPoint), Encoding(InEncoding), PointIds(InPointIds)
	{
		FaceVisited.assign(size_t(Table.NumFaces()), 0);
		VertexVisited.assign(size_t(Table.NumVertices()), 0);
	}

	// Depth first: keeps to one strip as long as it can, splitting where both neighbours are new.
	bool DepthFirst(int32_t Corner)
	{
		if (IsFaceVisitedAt(Corner))
		{
			return true;
		}
		Stack.clear();
		Stack.push_back(Corner);
		const int32_t NextVertex = Table.Vertex(Table.Next(Corner));
		const int32_t PreviousVertex = Table.Vertex(Table.Previous(Corner));
		if (!IsValidVertex(NextVertex) || !IsValidVertex(PreviousVertex))
		{
			return false;
		}
		VisitIfNew(NextVertex, Table.Next(Corner));
		VisitIfNew(PreviousVertex, Table.Previous(Corner));
		while (!Stack.empty())
		{
			Corner = Stack.back();
			int32_t Face = Corner == Invalid ? Invalid : Corner / 3;
			if (Corner == Invalid || FaceVisited[size_t(Face)])
			{
				Stack.pop_back();
				continue;
			}
			for (;;)
			{
				FaceVisited[size_t(Face)] = 1;
				const int32_t V = Table.Vertex(Corner);
				if (!IsValidVertex(V))
				{
					return false;
				}
				if (!VertexVisited[size_t(V)])
				{
					const bool bOnBoundary = Table.IsOnBoundary(V);
					Visit(V, Corner);
					if (!bOnBoundary)
					{
						Corner = Table.GetRightCorner(Corner);
						if (Corner == Invalid)
						{
							return false;
						}
						Face = Corner / 3;
						continue;
					}
				}
				const int32_t Right = Table.GetRightCorner(Corner);
				const int32_t Left = Table.GetLeftCorner(Corner);
				const bool bRightVisited = IsFaceVisitedAt(Right);
				const bool bLeftVisited = IsFaceVisitedAt(Left);
				if (bRightVisited && bLeftVisited)
				{
					Stack.pop_back();
					break;
				}
				if (bRightVisited)
				{
					Corner = Left;
				}
				else if (bLeftVisited)
				{
					Corner = Right;
				}
				else
				{
					Stack.back() = Left;
					Stack.push_back(Right);
					break;
				}
				Face = Corner / 3;
			}
		}
		return true;
	}

	// By prediction degree: prefers faces whose new vertex can already be predicted from more
	// than one visited face.
	bool PredictionDegree(int32_t Corner)
	{
		if (Degrees.empty())
		{
			Degrees.assign(size_t(Table.NumVertices()), 0);
			if (Degrees.empty())
			{
				return true;
			}
		}
		Stacks[0].push_back(Corner);
		BestPriority = 0;
		const int32_t Tips[3] = {Table.Next(Corner), Table.Previous(Corner), Corner};
		for (const int32_t Tip : Tips)
		{
			const int32_t V = Table.Vertex(Tip);
			if (!IsValidVertex(V))
			{
				return false;
			}
			VisitIfNew(V, Tip);
		}
		while ((Corner = PopNext()) != Invalid)
		{
			if (FaceVisited[size_t(Corner / 3)])
			{
				continue;
			}
			for (;;)
			{
				FaceVisited[size_t(Corner / 3)] = 1;
				const int32_t V = Table.Vertex(Corner);
				if (!IsValidVertex(V))
				{
					return false;
				}
				VisitIfNew(V, Corner);
				const int32_t Right = Table.GetRightCorner(Corner);
				const int32_t Left = Table.GetLeftCorner(Corner);
				const bool bRightVisited = IsFaceVisitedAt(Right);
				const bool bLeftVisited = IsFaceVisitedAt(Left);
				if (!bLeftVisited)
				{
					const int Priority = ComputePriority(Left);
					if (bRightVisited && Priority <= BestPriority)
					{
						Corner = Left;
						continue;
					}
					AddToStack(Left, Priority);
				}
				if (!bRightVisited)
				{
					const int Priority = ComputePriority(Right);
					if (Priority <= BestPriority)
					{
						Corner = Right;
						continue;
					}
					AddToStack(Right, Priority);
				}
				break;
			}
		}
		return true;
	}

private:
	bool IsValidVertex(int32_t V) const { return V >= 0 && size_t(V) < VertexVisited.size(); }
	bool IsFaceVisitedAt(int32_t Corner) const { return Corner == Invalid || FaceVisited[size_t(Corner / 3)]; }
	void Visit(int32_t V, int32_t Corner)
	{
		VertexVisited[size_t(V)] = 1;
		PointIds.push_back(CornerToPoint[size_t(Corner)]);
		Encoding.DataToCorner.push_back(Corner);
		Encoding.VertexToData[size_t(V)] = Encoding.NumValues++;
	}
	void VisitIfNew(int32_t V, int32_t Corner)
	{
		if (!VertexVisited[size_t(V)])
		{
			Visit(V, Corner);
		}
	}
	int ComputePriority(int32_t Corner)
	{
		const int32_t Tip = Table.Vertex(Corner);
		if (!IsValidVertex(Tip) || VertexVisited[size_t(Tip)])
		{
			return 0;
		}
		const int Degree = ++Degrees[size_t(Tip)];
		return Degree > 1 ? 1 : 2;
	}
	void AddToStack(int32_t Corner, int Priority)
	{
		Stacks[Priority].push_back(Corner);
		if (Priority < BestPriority)
		{
			BestPriority = Priority;
		}
	}
	int32_t PopNext()
	{
		for (int Priority = BestPriority; Priority < 3; ++Priority)
		{
			if (!Stacks[Priority].empty())
			{
				const int32_t Corner = Stacks[Priority].back();
				Stacks[Priority].pop_back();
				BestPriority = Priority;
				return Corner;
			}
		}
		return Invalid;
	}

	const TTable& Table;
	const std::vector<uint32_t>& CornerToPoint;
	FEncodingData& Encoding;
	std::vector<uint32_t>& PointIds;
	std::vector<uint8_t> FaceVisited;
	std::vector<uint8_t> VertexVisited;
	std::vector<int32_t> Stack;
	std::vector<int32_t> Stacks[3];
	std::vector<int32_t> Degrees;
	int BestPriority = 0;
};
} // namespace VornicDraco::Detail
