#include "DracoConnectivity.h"

#include <limits>
#include <unordered_map>

namespace VornicDraco::Detail
{
namespace
{
// Edgebreaker symbols as the standard traversal stores them (1 or 3 bits).
enum ESymbol : uint32_t
{
	SymbolC = 0,
	SymbolS = 1,
	SymbolL = 3,
	SymbolR = 5,
	SymbolE = 7,
	SymbolInvalid = 9,
};

bool Fail(std::string& Error, const char* Why)
{
	Error = Why;
	return false;
}

struct FTopologySplit
{
	int64_t SourceSymbol = 0;
	int64_t SplitSymbol = 0;
	bool bRightEdge = false;
};

// Reads the symbols of the traversal (plain bits, or by valence context), the start-face bits and
// the seam bits of each attribute.
class FTraversalDecoder
{
public:
	FTraversalDecoder(const FCornerTable& InCorners, bool bInValence) : Corners(InCorners), bValence(bInValence) {}

	// Buffer is where the traversal begins; OutEnd is set to where the data after it begins.
	bool Start(const FBuffer& Buffer, int32_t NumVertices, int NumAttributeData, uint32_t NumFaces, FBuffer& OutEnd)
	{
		FBuffer Main = Buffer;
		if (!bValence)
		{
			uint64_t Size = 0;
			Symbols = Main;
			if (!Symbols.StartBitsWithSize(Size))
			{
				return false;
			}
			Main = Symbols;
			if (Size > Main.Remaining() || !Main.Advance(Size))
			{
				return false;
			}
		}
		if (!StartFaces.StartDecoding(Main))
		{
			return false;
		}
		Seams.resize(size_t(NumAttributeData));
		for (FBitDecoder& Seam : Seams)
		{
			if (!Seam.StartDecoding(Main))
			{
				return false;
			}
		}
		OutEnd = Main;
		if (!bValence)
		{
			return true;
		}
		Valences.assign(size_t(NumVertices), 0);
		for (int Context = 0; Context < NumContexts; ++Context)
		{
			uint32_t Count = 0;
			if (!OutEnd.ReadVarint(Count) || Count > NumFaces)
			{
				return false;
			}
			ContextSymbols[Context].assign(Count, 0);
			Counters[Context] = int32_t(Count);
			if (Count > 0 && !DecodeSymbols(Count, 1, OutEnd, ContextSymbols[Context].data()))
			{
				return false;
			}
		}
		return true;
	}

	uint32_t DecodeSymbol()
	{
		if (!bValence)
		{
			const uint32_t First = Symbols.ReadBits(1);
			if (First == SymbolC)
			{
				return SymbolC;
			}
			return First | (Symbols.ReadBits(2) << 1);
		}
		if (ActiveContext < 0)
		{
			LastSymbol = SymbolE;
			return LastSymbol;
		}
		const int32_t Counter = --Counters[ActiveContext];
		if (Counter < 0)
		{
			return SymbolInvalid;
		}
		static constexpr uint32_t ById[5] = {SymbolC, SymbolS, SymbolL, SymbolR, SymbolE};
		const uint32_t Id = ContextSymbols[ActiveContext][size_t(Counter)];
		if (Id > 4)
		{
			return SymbolInvalid;
		}
		LastSymbol = ById[Id];
		return LastSymbol;
	}

	void NewActiveCornerReached(int32_t Corner)
	{
		if (!bValence)
		{
			return;
		}
		const int32_t Next = Corners.Next(Corner);
		const int32_t Previous = Corners.Previous(Corner);
		switch (LastSymbol)
		{
		case SymbolC:
		case SymbolS:
			AddValence(Corners.Vertex(Next), 1);
			AddValence(Corners.Vertex(Previous), 1);
			break;
		case SymbolR:
			AddValence(Corners.Vertex(Corner), 1);
			AddValence(Corners.Vertex(Next), 1);
			AddValence(Corners.Vertex(Previous), 2);
			break;
		case SymbolL:
			AddValence(Corners.Vertex(Corner), 1);
			AddValence(Corners.Vertex(Next), 2);
			AddValence(Corners.Vertex(Previous), 1);
			break;
		case SymbolE:
			AddValence(Corners.Vertex(Corner), 2);
			AddValence(Corners.Vertex(Next), 2);
			AddValence(Corners.Vertex(Previous), 2);
			break;
		default:
			break;
		}
		const int32_t NextVertex = Corners.Vertex(Next);
		int32_t Valence = IsValid(NextVertex) ? Valences[size_t(NextVertex)] : 0;
		Valence = Valence < MinValence ? MinValence : (Valence > MaxValence ? MaxValence : Valence);
		ActiveContext = Valence - MinValence;
	}

	void MergeVertices(int32_t Destination, int32_t Source)
	{
		if (bValence && IsValid(Destination) && IsValid(Source))
		{
			Valences[size_t(Destination)] += Valences[size_t(Source)];
		}
	}

	bool DecodeStartFaceIsInterior() { return StartFaces.DecodeBits(1) != 0; }
	bool DecodeSeam(size_t Attribute) { return Seams[Attribute].DecodeBit(); }

private:
	static constexpr int MinValence = 2;
	static constexpr int MaxValence = 7;
	static constexpr int NumContexts = MaxValence - MinValence + 1;

	bool IsValid(int32_t Vertex) const { return Vertex >= 0 && size_t(Vertex) < Valences.size(); }
	void AddValence(int32_t Vertex, int32_t Amount)
	{
		if (IsValid(Vertex))
		{
			Valences[size_t(Vertex)] += Amount;
		}
	}

	const FCornerTable& Corners;
	bool bValence;
	FBuffer Symbols;
	FBitDecoder StartFaces;
	std::vector<FBitDecoder> Seams;
	std::vector<int32_t> Valences;
	std::vector<uint32_t> ContextSymbols[NumContexts];
	int32_t Counters[NumContexts] = {};
	int32_t ActiveContext = -1;
	uint32_t LastSymbol = SymbolInvalid;
};

class FEdgebreakerDecoder
{
public:
	FEdgebreakerDecoder(FConnectivity& InOut, FTraversalDecoder& InTraversal, std::vector<uint8_t>& InIsHole,
		const std::vector<FTopologySplit>& InSplits)
		: Out(InOut), Corners(InOut.Corners), Traversal(InTraversal), IsHole(InIsHole), Splits(InSplits)
	{
	}

	// Rebuilds the faces from the symbols (they are stored in reverse); returns the number of
	// vertices, or -1 on damaged data.
	int32_t DecodeConnectivity(int32_t NumSymbols)
	{
		std::vector<int32_t> Active;
		std::unordered_map<int32_t, int32_t> SplitActive;
		std::vector<int32_t> InvalidVertices;
		const bool bRemoveInvalid = Out.AttributeData.empty();
		const int32_t MaxVertices = int32_t(IsHole.size());
		int32_t NumFaces = 0;
		size_t SplitCursor = Splits.size();
		for (int32_t SymbolId = 0; SymbolId < NumSymbols; ++SymbolId)
		{
			const int32_t Corner = 3 * NumFaces++;
			bool bCheckSplit = false;
			const uint32_t Symbol = Traversal.DecodeSymbol();
			if (Symbol == SymbolC)
			{
				if (Active.empty())
				{
					return -1;
				}
				const int32_t CornerA = Active.back();
				const int32_t VertexX = Corners.Vertex(Corners.Next(CornerA));
				const int32_t CornerB = Corners.Next(Corners.LeftMostCorner(VertexX));
				if (CornerB == Invalid || CornerA == CornerB || Corners.Opposite(CornerA) != Invalid ||
					Corners.Opposite(CornerB) != Invalid)
				{
					return -1;
				}
				Corners.SetOpposites(CornerA, Corner + 1);
				Corners.SetOpposites(CornerB, Corner + 2);
				const int32_t VertexAPrevious = Corners.Vertex(Corners.Previous(CornerA));
				const int32_t VertexBNext = Corners.Vertex(Corners.Next(CornerB));
				if (VertexX == VertexAPrevious || VertexX == VertexBNext)
				{
					return -1;
				}
				Corners.MapCornerToVertex(Corner, VertexX);
				Corners.MapCornerToVertex(Corner + 1, VertexBNext);
				Corners.MapCornerToVertex(Corner + 2, VertexAPrevious);
				Corners.SetLeftMostCorner(VertexAPrevious, Corner + 2);
				IsHole[size_t(VertexX)] = 0;
				Active.back() = Corner;
			}
			else if (Symbol == SymbolR || Symbol == SymbolL)
			{
				if (Active.empty())
				{
					return -1;
				}
				const int32_t CornerA = Active.back();
				if (Corners.Opposite(CornerA) != Invalid)
				{
					return -1;
				}
				const bool bRight = Symbol == SymbolR;
				const int32_t OppositeCorner = bRight ? Corner + 2 : Corner + 1;
				const int32_t CornerL = bRight ? Corner + 1 : Corner;
				const int32_t CornerR = bRight ? Corner : Corner + 2;
				Corners.SetOpposites(OppositeCorner, CornerA);
				const int32_t NewVertex = Corners.AddNewVertex();
				if (Corners.NumVertices() > MaxVertices)
				{
					return -1;
				}
				Corners.MapCornerToVertex(OppositeCorner, NewVertex);
				Corners.SetLeftMostCorner(NewVertex, OppositeCorner);
				const int32_t VertexR = Corners.Vertex(Corners.Previous(CornerA));
				Corners.MapCornerToVertex(CornerR, VertexR);
				Corners.SetLeftMostCorner(VertexR, CornerR);
				Corners.MapCornerToVertex(CornerL, Corners.Vertex(Corners.Next(CornerA)));
				Active.back() = Corner;
				bCheckSplit = true;
			}
			else if (Symbol == SymbolS)
			{
				if (Active.empty())
				{
					return -1;
				}
				const int32_t CornerB = Active.back();
				Active.pop_back();
				const auto Found = SplitActive.find(SymbolId);
				if (Found != SplitActive.end())
				{
					Active.push_back(Found->second);
				}
				if (Active.empty())
				{
					return -1;
				}
				const int32_t CornerA = Active.back();
				if (CornerA == CornerB || Corners.Opposite(CornerA) != Invalid || Corners.Opposite(CornerB) != Invalid)
				{
					return -1;
				}
				Corners.SetOpposites(CornerA, Corner + 2);
				Corners.SetOpposites(CornerB, Corner + 1);
				const int32_t VertexP = Corners.Vertex(Corners.Previous(CornerA));
				Corners.MapCornerToVertex(Corner, VertexP);
				Corners.MapCornerToVertex(Corner + 1, Corners.Vertex(Corners.Next(CornerA)));
				const int32_t VertexBPrevious = Corners.Vertex(Corners.Previous(CornerB));
				Corners.MapCornerToVertex(Corner + 2, VertexBPrevious);
				Corners.SetLeftMostCorner(VertexBPrevious, Corner + 2);
				int32_t CornerN = Corners.Next(CornerB);
				const int32_t VertexN = Corners.Vertex(CornerN);
				Traversal.MergeVertices(VertexP, VertexN);
				Corners.SetLeftMostCorner(VertexP, Corners.LeftMostCorner(VertexN));
				const int32_t FirstCorner = CornerN;
				int32_t Steps = 0;
				while (CornerN != Invalid)
				{
					Corners.MapCornerToVertex(CornerN, VertexP);
					CornerN = Corners.SwingLeft(CornerN);
					if (CornerN == FirstCorner || ++Steps > Corners.NumCorners())
					{
						return -1;
					}
				}
				Corners.MakeVertexIsolated(VertexN);
				if (bRemoveInvalid)
				{
					InvalidVertices.push_back(VertexN);
				}
				Active.back() = Corner;
			}
			else if (Symbol == SymbolE)
			{
				const int32_t First = Corners.AddNewVertex();
				Corners.MapCornerToVertex(Corner, First);
				Corners.MapCornerToVertex(Corner + 1, Corners.AddNewVertex());
				Corners.MapCornerToVertex(Corner + 2, Corners.AddNewVertex());
				if (Corners.NumVertices() > MaxVertices)
				{
					return -1;
				}
				Corners.SetLeftMostCorner(First, Corner);
				Corners.SetLeftMostCorner(First + 1, Corner + 1);
				Corners.SetLeftMostCorner(First + 2, Corner + 2);
				Active.push_back(Corner);
				bCheckSplit = true;
			}
			else
			{
				return -1;
			}
			Traversal.NewActiveCornerReached(Active.back());

			if (bCheckSplit)
			{
				// The encoder numbered the symbols the other way round.
				const int64_t EncoderSymbolId = int64_t(NumSymbols) - SymbolId - 1;
				while (SplitCursor > 0 && Splits[SplitCursor - 1].SourceSymbol >= EncoderSymbolId)
				{
					if (Splits[SplitCursor - 1].SourceSymbol > EncoderSymbolId)
					{
						// A split the traversal has passed: the stream was altered.
						return -1;
					}
					const FTopologySplit& Split = Splits[--SplitCursor];
					const int32_t Top = Active.back();
					const int32_t NewActive = Split.bRightEdge ? Corners.Next(Top) : Corners.Previous(Top);
					const int64_t DecoderSplitId = int64_t(NumSymbols) - Split.SplitSymbol - 1;
					if (DecoderSplitId < 0 || DecoderSplitId >= NumSymbols)
					{
						return -1;
					}
					SplitActive[int32_t(DecoderSplitId)] = NewActive;
				}
			}
		}
		if (Corners.NumVertices() > MaxVertices)
		{
			return -1;
		}
		// Start faces: interior ones close three open edges, the others only mark where the
		// traversal began.
		while (!Active.empty())
		{
			const int32_t CornerA = Active.back();
			Active.pop_back();
			if (!Traversal.DecodeStartFaceIsInterior())
			{
				continue;
			}
			if (NumFaces >= Corners.NumFaces())
			{
				return -1;
			}
			const int32_t VertexN = Corners.Vertex(Corners.Next(CornerA));
			const int32_t CornerB = Corners.Next(Corners.LeftMostCorner(VertexN));
			const int32_t VertexX = Corners.Vertex(Corners.Next(CornerB));
			const int32_t CornerC = Corners.Next(Corners.LeftMostCorner(VertexX));
			if (CornerB == Invalid || CornerC == Invalid || CornerA == CornerB || CornerA == CornerC || CornerB == CornerC ||
				Corners.Opposite(CornerA) != Invalid || Corners.Opposite(CornerB) != Invalid ||
				Corners.Opposite(CornerC) != Invalid)
			{
				return -1;
			}
			const int32_t VertexP = Corners.Vertex(Corners.Next(CornerC));
			const int32_t NewCorner = 3 * NumFaces++;
			Corners.SetOpposites(NewCorner, CornerA);
			Corners.SetOpposites(NewCorner + 1, CornerB);
			Corners.SetOpposites(NewCorner + 2, CornerC);
			Corners.MapCornerToVertex(NewCorner, VertexX);
			Corners.MapCornerToVertex(NewCorner + 1, VertexP);
			Corners.MapCornerToVertex(NewCorner + 2, VertexN);
			for (int Index = 0; Index < 3; ++Index)
			{
				const int32_t V = Corners.Vertex(NewCorner + Index);
				if (V < 0 || V >= MaxVertices)
				{
					return -1;
				}
				IsHole[size_t(V)] = 0;
			}
		}
		if (NumFaces != Corners.NumFaces())
		{
			return -1;
		}
		return RemoveInvalidVertices(InvalidVertices);
	}

private:
	// Moves the last valid vertices into the places of the isolated ones (when no attribute has
	// its own connectivity), so that every vertex below the count is in use.
	int32_t RemoveInvalidVertices(const std::vector<int32_t>& InvalidVertices)
	{
		int32_t NumVertices = Corners.NumVertices();
		for (const int32_t InvalidVertex : InvalidVertices)
		{
			if (NumVertices <= 0 || InvalidVertex < 0)
			{
				return -1;
			}
			int32_t Source = NumVertices - 1;
			while (Corners.LeftMostCorner(Source) == Invalid)
			{
				Source = --NumVertices - 1;
				if (Source < 0)
				{
					return -1;
				}
			}
			if (Source < InvalidVertex)
			{
				continue;
			}
			for (TVertexCorners<FCornerTable> It(Corners, Corners.LeftMostCorner(Source)); !It.End(); It.Next())
			{
				if (Corners.Vertex(It.Get()) != Source)
				{
					return -1;
				}
				Corners.MapCornerToVertex(It.Get(), InvalidVertex);
			}
			Corners.SetLeftMostCorner(InvalidVertex, Corners.LeftMostCorner(Source));
			Corners.MakeVertexIsolated(Source);
			IsHole[size_t(InvalidVertex)] = IsHole[size_t(Source)];
			IsHole[size_t(Source)] = 0;
			--NumVertices;
		}
		return NumVertices;
	}

	FConnectivity& Out;
	FCornerTable& Corners;
	FTraversalDecoder& Traversal;
	std::vector<uint8_t>& IsHole;
	const std::vector<FTopologySplit>& Splits;
};

// One point a vertex wedge: a vertex splits wherever any attribute's value changes around it.
bool AssignPointsToCorners(FConnectivity& Out, const std::vector<uint8_t>& IsHole, int32_t NumConnectivityVertices)
{
	const FCornerTable& Corners = Out.Corners;
	Out.CornerToPoint.assign(size_t(Corners.NumCorners()), 0);
	if (Out.AttributeData.empty())
	{
		for (int32_t Corner = 0; Corner < Corners.NumCorners(); ++Corner)
		{
			const int32_t V = Corners.Vertex(Corner);
			if (V < 0 || V >= NumConnectivityVertices)
			{
				return false;
			}
			Out.CornerToPoint[size_t(Corner)] = uint32_t(V);
		}
		Out.NumPoints = uint32_t(NumConnectivityVertices);
		return true;
	}
	uint32_t NumPoints = 0;
	const int32_t Limit = Corners.NumCorners() + 1;
	for (int32_t V = 0; V < Corners.NumVertices(); ++V)
	{
		int32_t Corner = Corners.LeftMostCorner(V);
		if (Corner == Invalid)
		{
			continue;
		}
		int32_t First = Corner;
		if (!IsHole[size_t(V)])
		{
			// Start at a seam of any attribute, when there is one.
			for (const FAttributeData& Data : Out.AttributeData)
			{
				if (!Data.Table.IsCornerOnSeam(Corner))
				{
					continue;
				}
				const int32_t AttributeVertex = Data.Table.Vertex(Corner);
				int32_t Act = Corners.SwingRight(Corner);
				bool bFound = false;
				int32_t Steps = 0;
				while (Act != Corner)
				{
					if (Act == Invalid || ++Steps > Limit)
					{
						return false;
					}
					if (Data.Table.Vertex(Act) != AttributeVertex)
					{
						First = Act;
						bFound = true;
						break;
					}
					Act = Corners.SwingRight(Act);
				}
				if (bFound)
				{
					break;
				}
			}
		}
		Corner = First;
		Out.CornerToPoint[size_t(Corner)] = NumPoints++;
		int32_t Previous = Corner;
		Corner = Corners.SwingRight(Corner);
		int32_t Steps = 0;
		while (Corner != Invalid && Corner != First)
		{
			if (++Steps > Limit)
			{
				return false;
			}
			bool bSeam = false;
			for (const FAttributeData& Data : Out.AttributeData)
			{
				if (Data.Table.Vertex(Corner) != Data.Table.Vertex(Previous))
				{
					bSeam = true;
					break;
				}
			}
			Out.CornerToPoint[size_t(Corner)] = bSeam ? NumPoints++ : Out.CornerToPoint[size_t(Previous)];
			Previous = Corner;
			Corner = Corners.SwingRight(Corner);
		}
	}
	Out.NumPoints = NumPoints;
	return true;
}
} // namespace

bool DecodeSequentialConnectivity(FBuffer& Buffer, FConnectivity& Out, std::string& Error)
{
	uint32_t NumFaces = 0;
	uint32_t NumPoints = 0;
	if (!Buffer.ReadVarint(NumFaces) || !Buffer.ReadVarint(NumPoints))
	{
		return Fail(Error, "truncated connectivity header");
	}
	if (NumFaces > MaxFaces || uint64_t(NumFaces) > Buffer.Remaining() / 3)
	{
		return Fail(Error, "too many faces for the stream");
	}
	uint8_t Method = 0;
	if (!Buffer.Read(Method))
	{
		return Fail(Error, "truncated connectivity header");
	}
	const size_t NumIndices = size_t(NumFaces) * 3;
	Out.CornerToPoint.assign(NumIndices, 0);
	if (Method == 0)
	{
		// Compressed: entropy-coded differences to the previous index.
		std::vector<uint32_t> Symbols(NumIndices);
		if (!DecodeSymbols(uint32_t(NumIndices), 1, Buffer, Symbols.data()))
		{
			return Fail(Error, "damaged face indices");
		}
		int64_t Last = 0;
		for (size_t Index = 0; Index < NumIndices; ++Index)
		{
			const uint32_t Encoded = Symbols[Index];
			const int64_t Difference = int64_t(Encoded >> 1);
			const int64_t Value = (Encoded & 1) ? Last - Difference : Last + Difference;
			if (Value < 0 || Value > std::numeric_limits<int32_t>::max())
			{
				return Fail(Error, "face index out of range");
			}
			Out.CornerToPoint[Index] = uint32_t(Value);
			Last = Value;
		}
	}
	else
	{
		for (size_t Index = 0; Index < NumIndices; ++Index)
		{
			bool bRead = false;
			uint32_t Value = 0;
			if (NumPoints < 256)
			{
				uint8_t Small = 0;
				bRead = Buffer.Read(Small);
				Value = Small;
			}
			else if (NumPoints < (1u << 16))
			{
				uint16_t Medium = 0;
				bRead = Buffer.Read(Medium);
				Value = Medium;
			}
			else if (NumPoints < (1u << 21))
			{
				bRead = Buffer.ReadVarint(Value);
			}
			else
			{
				bRead = Buffer.Read(Value);
			}
			if (!bRead)
			{
				return Fail(Error, "truncated face indices");
			}
			Out.CornerToPoint[Index] = Value;
		}
	}
	for (const uint32_t Point : Out.CornerToPoint)
	{
		if (Point >= NumPoints)
		{
			return Fail(Error, "face index out of range");
		}
	}
	Out.NumPoints = NumPoints;
	return true;
}

bool DecodeEdgebreakerConnectivity(FBuffer& Buffer, uint8_t TraversalType, FConnectivity& Out, std::string& Error)
{
	Out.bEdgebreaker = true;
	uint32_t NumVertices = 0;
	uint32_t NumFaces = 0;
	uint8_t NumAttributeData = 0;
	uint32_t NumSymbols = 0;
	uint32_t NumSplitSymbols = 0;
	if (!Buffer.ReadVarint(NumVertices) || !Buffer.ReadVarint(NumFaces))
	{
		return Fail(Error, "truncated connectivity header");
	}
	if (NumFaces > MaxFaces)
	{
		return Fail(Error, "too many faces");
	}
	if (uint64_t(NumVertices) > uint64_t(NumFaces) * 3)
	{
		return Fail(Error, "more vertices than corners");
	}
	const uint64_t MinEdges = uint64_t(NumFaces) * 3 / 2;
	const uint64_t MaxEdges = NumVertices == 0 ? 0 : uint64_t(NumVertices) * (uint64_t(NumVertices) - 1) / 2;
	if (MaxEdges < MinEdges)
	{
		return Fail(Error, "too few vertices for the faces");
	}
	if (!Buffer.Read(NumAttributeData) || !Buffer.ReadVarint(NumSymbols))
	{
		return Fail(Error, "truncated connectivity header");
	}
	if (NumFaces < NumSymbols || NumFaces > NumSymbols + NumSymbols / 3)
	{
		return Fail(Error, "symbol count does not fit the faces");
	}
	if (!Buffer.ReadVarint(NumSplitSymbols) || NumSplitSymbols > NumSymbols)
	{
		return Fail(Error, "bad split symbol count");
	}
	const int32_t MaxVertices = int32_t(NumVertices + NumSplitSymbols);
	Out.Corners.Reset(int32_t(NumFaces), MaxVertices);
	Out.AttributeData.resize(NumAttributeData);
	std::vector<uint8_t> IsHole(size_t(MaxVertices), 1);

	// Topology splits: where the encoder's traversal split one boundary into two.
	std::vector<FTopologySplit> Splits;
	uint32_t NumSplits = 0;
	if (!Buffer.ReadVarint(NumSplits) || NumSplits > NumFaces || NumSplits > Buffer.Remaining())
	{
		return Fail(Error, "bad topology splits");
	}
	Splits.resize(NumSplits);
	int64_t LastSource = 0;
	for (FTopologySplit& Split : Splits)
	{
		uint32_t SourceDelta = 0;
		uint32_t SplitDelta = 0;
		if (!Buffer.ReadVarint(SourceDelta))
		{
			return Fail(Error, "bad topology splits");
		}
		Split.SourceSymbol = LastSource + SourceDelta;
		if (!Buffer.ReadVarint(SplitDelta) || SplitDelta > Split.SourceSymbol || Split.SourceSymbol > NumSymbols)
		{
			return Fail(Error, "bad topology splits");
		}
		Split.SplitSymbol = Split.SourceSymbol - SplitDelta;
		LastSource = Split.SourceSymbol;
	}
	if (NumSplits > 0)
	{
		Buffer.StartBits();
		for (FTopologySplit& Split : Splits)
		{
			Split.bRightEdge = Buffer.ReadBits(1) != 0;
		}
		Buffer.EndBits();
	}

	if (TraversalType != 0 && TraversalType != 2)
	{
		return Fail(Error, "unsupported traversal");
	}
	FTraversalDecoder Traversal(Out.Corners, TraversalType == 2);
	FBuffer End;
	if (!Traversal.Start(Buffer, MaxVertices, NumAttributeData, NumFaces, End))
	{
		return Fail(Error, "damaged traversal data");
	}
	FEdgebreakerDecoder Decoder(Out, Traversal, IsHole, Splits);
	const int32_t NumConnectivityVertices = Decoder.DecodeConnectivity(int32_t(NumSymbols));
	if (NumConnectivityVertices < 0)
	{
		return Fail(Error, "damaged connectivity");
	}
	Buffer = End;

	// Seams of the attributes: boundary edges always are; interior edges say so once.
	if (NumAttributeData > 0)
	{
		const FCornerTable& Corners = Out.Corners;
		for (int32_t First = 0; First < Corners.NumCorners(); First += 3)
		{
			const int32_t FaceCorners[3] = {First, Corners.Next(First), Corners.Previous(First)};
			for (const int32_t Corner : FaceCorners)
			{
				const int32_t Opp = Corners.Opposite(Corner);
				if (Opp == Invalid)
				{
					for (FAttributeData& Data : Out.AttributeData)
					{
						Data.SeamCorners.push_back(Corner);
					}
					continue;
				}
				if (Opp / 3 < First / 3)
				{
					continue;
				}
				for (size_t Index = 0; Index < Out.AttributeData.size(); ++Index)
				{
					if (Traversal.DecodeSeam(Index))
					{
						Out.AttributeData[Index].SeamCorners.push_back(Corner);
					}
				}
			}
		}
	}
	for (FAttributeData& Data : Out.AttributeData)
	{
		Data.Table.InitEmpty(&Out.Corners);
		for (const int32_t Corner : Data.SeamCorners)
		{
			Data.Table.AddSeamEdge(Corner);
		}
		Data.SeamCorners = {};
		if (!Data.Table.RecomputeVertices())
		{
			return Fail(Error, "damaged attribute seams");
		}
	}
	Out.PositionEncoding.Init(Out.Corners.NumVertices());
	for (FAttributeData& Data : Out.AttributeData)
	{
		Data.Encoding.Init(std::max(Data.Table.NumVertices(), Out.Corners.NumVertices()));
	}
	if (!AssignPointsToCorners(Out, IsHole, NumConnectivityVertices))
	{
		return Fail(Error, "damaged connectivity");
	}
	return true;
}
} // namespace VornicDraco::Detail
