#include "DracoAttributes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace VornicDraco::Detail
{
namespace
{
// Arithmetic on decoded (untrusted) integers wraps like the hardware does instead of overflowing.
int32_t WAdd(int32_t A, int32_t B)
{
	return int32_t(uint32_t(A) + uint32_t(B));
}
int32_t WSub(int32_t A, int32_t B)
{
	return int32_t(uint32_t(A) - uint32_t(B));
}
int32_t WNeg(int32_t A)
{
	return int32_t(0u - uint32_t(A));
}
uint32_t AbsU(int32_t A)
{
	return A < 0 ? 0u - uint32_t(A) : uint32_t(A);
}
int64_t W64Add(int64_t A, int64_t B)
{
	return int64_t(uint64_t(A) + uint64_t(B));
}
int64_t W64Sub(int64_t A, int64_t B)
{
	return int64_t(uint64_t(A) - uint64_t(B));
}
int64_t W64Mul(int64_t A, int64_t B)
{
	return int64_t(uint64_t(A) * uint64_t(B));
}
// |A| with the most negative value taken as the largest positive one.
int64_t Abs64(int64_t A)
{
	return A == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : (A < 0 ? -A : A);
}

enum EDataType : uint8_t
{
	Int8 = 1,
	UInt8,
	Int16,
	UInt16,
	Int32,
	UInt32,
	Int64,
	UInt64,
	Float32,
	Float64,
	Bool,
};

int DataTypeSize(uint8_t Type)
{
	switch (Type)
	{
	case Int8:
	case UInt8:
	case Bool:
		return 1;
	case Int16:
	case UInt16:
		return 2;
	case Int32:
	case UInt32:
	case Float32:
		return 4;
	case Int64:
	case UInt64:
	case Float64:
		return 8;
	default:
		return 0;
	}
}

// One value of a raw attribute component as a float.
float RawToFloat(const uint8_t* Bytes, uint8_t Type)
{
	switch (Type)
	{
	case Int8: return float(int8_t(Bytes[0]));
	case UInt8:
	case Bool: return float(Bytes[0]);
	case Int16: { int16_t V; std::memcpy(&V, Bytes, 2); return float(V); }
	case UInt16: { uint16_t V; std::memcpy(&V, Bytes, 2); return float(V); }
	case Int32: { int32_t V; std::memcpy(&V, Bytes, 4); return float(V); }
	case UInt32: { uint32_t V; std::memcpy(&V, Bytes, 4); return float(V); }
	case Int64: { int64_t V; std::memcpy(&V, Bytes, 8); return float(V); }
	case UInt64: { uint64_t V; std::memcpy(&V, Bytes, 8); return float(V); }
	case Float32: { float V; std::memcpy(&V, Bytes, 4); return V; }
	case Float64: { double V; std::memcpy(&V, Bytes, 8); return float(V); }
	default: return 0.0f;
	}
}

// An integer value stored in the attribute's own type, as a float.
bool IntegerToFloat(int32_t Value, uint8_t Type, float& Out)
{
	switch (Type)
	{
	case Int8: Out = float(int8_t(Value)); return true;
	case UInt8: Out = float(uint8_t(Value)); return true;
	case Int16: Out = float(int16_t(Value)); return true;
	case UInt16: Out = float(uint16_t(Value)); return true;
	case Int32: Out = float(Value); return true;
	case UInt32: Out = float(uint32_t(Value)); return true;
	default: return false;
	}
}

// Octahedral coordinates of unit vectors: a square of (2^bits - 1)^2 values whose central diamond
// is one hemisphere.
class FOctahedron
{
public:
	bool SetBits(int32_t Bits)
	{
		if (Bits < 2 || Bits > 30)
		{
			return false;
		}
		MaxQuantized = int32_t((1u << Bits) - 1);
		MaxValue = MaxQuantized - 1;
		Scale = 2.0f / float(MaxValue);
		Center = MaxValue / 2;
		bReady = true;
		return true;
	}
	bool IsReady() const { return bReady; }

	void CanonicalizeCoords(int32_t& S, int32_t& T) const
	{
		if ((S == 0 && T == 0) || (S == 0 && T == MaxValue) || (S == MaxValue && T == 0))
		{
			S = MaxValue;
			T = MaxValue;
		}
		else if (S == 0 && T > Center)
		{
			T = Center - (T - Center);
		}
		else if (S == MaxValue && T < Center)
		{
			T = Center + (Center - T);
		}
		else if (T == MaxValue && S < Center)
		{
			S = Center + (Center - S);
		}
		else if (T == 0 && S > Center)
		{
			S = Center - (S - Center);
		}
	}

	// Vector's absolute components must sum to Center.
	void IntegerVectorToCoords(const int32_t* Vector, int32_t& OutS, int32_t& OutT) const
	{
		int32_t S;
		int32_t T;
		if (Vector[0] >= 0)
		{
			S = WAdd(Vector[1], Center);
			T = WAdd(Vector[2], Center);
		}
		else
		{
			S = Vector[1] < 0 ? int32_t(AbsU(Vector[2])) : WSub(MaxValue, int32_t(AbsU(Vector[2])));
			T = Vector[2] < 0 ? int32_t(AbsU(Vector[1])) : WSub(MaxValue, int32_t(AbsU(Vector[1])));
		}
		CanonicalizeCoords(S, T);
		OutS = S;
		OutT = T;
	}

	// Scales an integer vector so that its absolute components sum to Center.
	void CanonicalizeIntegerVector(int32_t* Vector) const
	{
		const int64_t Sum = int64_t(AbsU(Vector[0])) + int64_t(AbsU(Vector[1])) + int64_t(AbsU(Vector[2]));
		if (Sum == 0)
		{
			Vector[0] = Center;
			return;
		}
		Vector[0] = int32_t((int64_t(Vector[0]) * Center) / Sum);
		Vector[1] = int32_t((int64_t(Vector[1]) * Center) / Sum);
		const int32_t Rest = Center - int32_t(AbsU(Vector[0])) - int32_t(AbsU(Vector[1]));
		Vector[2] = Vector[2] >= 0 ? Rest : -Rest;
	}

	void CoordsToUnitVector(int32_t S, int32_t T, float* Out) const
	{
		float Y = float(S) * Scale - 1.0f;
		float Z = float(T) * Scale - 1.0f;
		const float X = 1.0f - std::abs(Y) - std::abs(Z);
		float Offset = -X;
		Offset = Offset < 0 ? 0 : Offset;
		Y += Y < 0 ? Offset : -Offset;
		Z += Z < 0 ? Offset : -Offset;
		const float NormSquared = X * X + Y * Y + Z * Z;
		if (NormSquared < 1e-6)
		{
			Out[0] = 0;
			Out[1] = 0;
			Out[2] = 0;
			return;
		}
		const float D = 1.0f / std::sqrt(NormSquared);
		Out[0] = X * D;
		Out[1] = Y * D;
		Out[2] = Z * D;
	}

	bool IsInDiamond(int32_t S, int32_t T) const { return uint64_t(AbsU(S)) + AbsU(T) <= uint64_t(uint32_t(Center)); }

	void InvertDiamond(int32_t& S, int32_t& T) const
	{
		int32_t SignS;
		int32_t SignT;
		if (S >= 0 && T >= 0)
		{
			SignS = 1;
			SignT = 1;
		}
		else if (S <= 0 && T <= 0)
		{
			SignS = -1;
			SignT = -1;
		}
		else
		{
			SignS = S > 0 ? 1 : -1;
			SignT = T > 0 ? 1 : -1;
		}
		const uint32_t CornerS = uint32_t(SignS * Center);
		const uint32_t CornerT = uint32_t(SignT * Center);
		uint32_t US = uint32_t(S);
		uint32_t UT = uint32_t(T);
		US = US + US - CornerS;
		UT = UT + UT - CornerT;
		if (SignS * SignT >= 0)
		{
			const uint32_t Temp = US;
			US = 0u - UT;
			UT = 0u - Temp;
		}
		else
		{
			std::swap(US, UT);
		}
		US = US + CornerS;
		UT = UT + CornerT;
		S = int32_t(US) / 2;
		T = int32_t(UT) / 2;
	}

	int32_t ModMax(int32_t X) const
	{
		if (X > Center)
		{
			return WSub(X, MaxQuantized);
		}
		if (X < -Center)
		{
			return WAdd(X, MaxQuantized);
		}
		return X;
	}

	int32_t Center = 0;
	int32_t MaxQuantized = 0;
	int32_t MaxValue = 0;
	float Scale = 1.0f;

private:
	bool bReady = false;
};

// The transform between predictions, corrections and values: wrapping into the value range, or
// canonicalized octahedral coordinates for normals.
class FTransform
{
public:
	bool bOctahedron = false;
	int NumComponents = 0;
	FOctahedron Octahedron;

	bool Decode(FBuffer& Buffer)
	{
		if (bOctahedron)
		{
			int32_t MaxQuantizedValue = 0;
			int32_t CenterValue = 0;
			if (!Buffer.Read(MaxQuantizedValue) || !Buffer.Read(CenterValue) || MaxQuantizedValue % 2 == 0 ||
				MaxQuantizedValue <= 0)
			{
				return false;
			}
			int32_t Bits = 0;
			while ((uint32_t(MaxQuantizedValue) >> Bits) != 0)
			{
				++Bits;
			}
			return Octahedron.SetBits(Bits);
		}
		if (!Buffer.Read(Min) || !Buffer.Read(Max) || Min > Max)
		{
			return false;
		}
		const int64_t Difference = int64_t(Max) - int64_t(Min);
		if (Difference >= std::numeric_limits<int32_t>::max())
		{
			return false;
		}
		MaxDifference = int32_t(1 + Difference);
		return true;
	}

	bool CorrectionsArePositive() const { return bOctahedron; }

	void Original(const int32_t* Predicted, const int32_t* Corrections, int32_t* Out) const
	{
		if (bOctahedron)
		{
			OriginalOctahedron(Predicted, Corrections, Out);
			return;
		}
		for (int Component = 0; Component < NumComponents; ++Component)
		{
			const int32_t Prediction = std::clamp(Predicted[Component], Min, Max);
			int32_t Value = WAdd(Prediction, Corrections[Component]);
			if (Value > Max)
			{
				Value = WSub(Value, MaxDifference);
			}
			else if (Value < Min)
			{
				Value = WAdd(Value, MaxDifference);
			}
			Out[Component] = Value;
		}
	}

private:
	static int32_t RotationCount(int32_t X, int32_t Y)
	{
		if (X == 0)
		{
			return Y == 0 ? 0 : (Y > 0 ? 3 : 1);
		}
		if (X > 0)
		{
			return Y >= 0 ? 2 : 1;
		}
		return Y <= 0 ? 0 : 3;
	}
	static void Rotate(int32_t& X, int32_t& Y, int32_t Count)
	{
		const int32_t OldX = X;
		const int32_t OldY = Y;
		switch (Count)
		{
		case 1:
			X = OldY;
			Y = WNeg(OldX);
			break;
		case 2:
			X = WNeg(OldX);
			Y = WNeg(OldY);
			break;
		case 3:
			X = WNeg(OldY);
			Y = OldX;
			break;
		default:
			break;
		}
	}

	void OriginalOctahedron(const int32_t* Predicted, const int32_t* Corrections, int32_t* Out) const
	{
		const int32_t Center = Octahedron.Center;
		int32_t PX = WSub(Predicted[0], Center);
		int32_t PY = WSub(Predicted[1], Center);
		const bool bInDiamond = Octahedron.IsInDiamond(PX, PY);
		if (!bInDiamond)
		{
			Octahedron.InvertDiamond(PX, PY);
		}
		const bool bBottomLeft = (PX == 0 && PY == 0) || (PX < 0 && PY <= 0);
		const int32_t Rotation = RotationCount(PX, PY);
		if (!bBottomLeft)
		{
			Rotate(PX, PY, Rotation);
		}
		int32_t OX = Octahedron.ModMax(WAdd(PX, Corrections[0]));
		int32_t OY = Octahedron.ModMax(WAdd(PY, Corrections[1]));
		if (!bBottomLeft)
		{
			Rotate(OX, OY, (4 - Rotation) % 4);
		}
		if (!bInDiamond)
		{
			Octahedron.InvertDiamond(OX, OY);
		}
		Out[0] = WAdd(OX, Center);
		Out[1] = WAdd(OY, Center);
	}

	int32_t Min = 0;
	int32_t Max = 0;
	int32_t MaxDifference = 1;
};

enum class EKind : uint8_t
{
	Generic = 0,
	Integer = 1,
	Quantization = 2,
	Normals = 3,
};

// Decoding state of one attribute.
struct FState
{
	size_t Output = 0;
	EAttributeType Type = EAttributeType::Generic;
	uint8_t DataType = 0;
	int NumComponents = 0;
	EKind Kind = EKind::Generic;
	int PortableComponents = 0;
	bool bPortable = false;
	std::vector<int32_t> Portable;
	std::vector<float> Min;
	float Range = 0.0f;
	int QuantizationBits = 0;
	int OctahedronBits = 0;
};

struct FDecoder
{
	int32_t AttributeDataId = -1;
	bool bCorner = false;
	uint8_t Traversal = 0;
	std::vector<size_t> States;
	std::vector<uint32_t> PointIds;
	FEncodingData* Encoding = nullptr;
	// The seam-aware table when the attribute data's connectivity is used for prediction.
	const FAttributeCornerTable* AttributeTable = nullptr;
};

enum EMethod : int8_t
{
	MethodNone = -2,
	MethodUndefined = -1,
	MethodDifference = 0,
	MethodParallelogram = 1,
	MethodMultiParallelogram = 2,
	MethodTexCoordsDeprecated = 3,
	MethodConstrainedMultiParallelogram = 4,
	MethodTexCoordsPortable = 5,
	MethodGeometricNormal = 6,
};

class FAttributeReader
{
public:
	FAttributeReader(FBuffer& InBuffer, FConnectivity& InConnectivity, FMesh& InOut, std::string& InError, bool& bInUnsupported)
		: Buffer(InBuffer), Connectivity(InConnectivity), Out(InOut), Error(InError), bUnsupported(bInUnsupported)
	{
	}

	bool Read()
	{
		uint8_t NumDecoders = 0;
		if (!Buffer.Read(NumDecoders))
		{
			return Fail("truncated attribute decoders");
		}
		Decoders.resize(NumDecoders);
		for (size_t Index = 0; Index < Decoders.size(); ++Index)
		{
			if (Connectivity.bEdgebreaker && !ReadDecoderIdentity(int32_t(Index), Decoders[Index]))
			{
				return false;
			}
		}
		for (FDecoder& Decoder : Decoders)
		{
			if (!ReadDecoderData(Decoder))
			{
				return false;
			}
		}
		for (FDecoder& Decoder : Decoders)
		{
			if (!DecodeDecoder(Decoder))
			{
				return false;
			}
		}
		return true;
	}

private:
	bool Fail(const char* Why)
	{
		Error = Why;
		return false;
	}
	bool Unsupported(const char* Why)
	{
		bUnsupported = true;
		return Fail(Why);
	}

	bool ReadDecoderIdentity(int32_t DecoderId, FDecoder& Decoder)
	{
		int8_t DataId = 0;
		uint8_t DecoderType = 0;
		uint8_t Traversal = 0;
		if (!Buffer.Read(DataId) || !Buffer.Read(DecoderType) || !Buffer.Read(Traversal))
		{
			return Fail("truncated attribute decoder");
		}
		if (Traversal > 1)
		{
			return Fail("unknown attribute traversal");
		}
		if (DataId >= 0)
		{
			if (size_t(DataId) >= Connectivity.AttributeData.size() || Connectivity.AttributeData[size_t(DataId)].DecoderId >= 0)
			{
				return Fail("bad attribute data of a decoder");
			}
			Connectivity.AttributeData[size_t(DataId)].DecoderId = DecoderId;
		}
		else
		{
			if (Connectivity.PositionDecoderId >= 0)
			{
				return Fail("two decoders on the mesh connectivity");
			}
			Connectivity.PositionDecoderId = DecoderId;
		}
		Decoder.AttributeDataId = DataId;
		Decoder.bCorner = DecoderType != 0;
		Decoder.Traversal = Traversal;
		if (!Decoder.bCorner)
		{
			Decoder.Encoding = DataId < 0 ? &Connectivity.PositionEncoding : &Connectivity.AttributeData[size_t(DataId)].Encoding;
			if (DataId >= 0)
			{
				Connectivity.AttributeData[size_t(DataId)].bConnectivityUsed = false;
			}
		}
		else
		{
			if (Traversal != 0 || DataId < 0)
			{
				return Fail("bad per-corner attribute decoder");
			}
			Decoder.Encoding = &Connectivity.AttributeData[size_t(DataId)].Encoding;
		}
		return true;
	}

	bool ReadDecoderData(FDecoder& Decoder)
	{
		uint32_t NumAttributes = 0;
		if (!Buffer.ReadVarint(NumAttributes) || NumAttributes == 0 || NumAttributes > Buffer.Remaining() / 5 + 1)
		{
			return Fail("bad attribute count");
		}
		for (uint32_t Index = 0; Index < NumAttributes; ++Index)
		{
			uint8_t Type = 0;
			uint8_t DataType = 0;
			uint8_t NumComponents = 0;
			uint8_t Normalized = 0;
			uint32_t UniqueId = 0;
			if (!Buffer.Read(Type) || !Buffer.Read(DataType) || !Buffer.Read(NumComponents) || !Buffer.Read(Normalized) ||
				!Buffer.ReadVarint(UniqueId))
			{
				return Fail("truncated attribute description");
			}
			if (Type > 8 || DataType == 0 || DataType > Bool || NumComponents == 0)
			{
				return Fail("bad attribute description");
			}
			if (NumComponents > MaxComponents)
			{
				return Unsupported("attribute with too many components");
			}
			FAttribute Attribute;
			Attribute.Type = EAttributeType(Type);
			Attribute.NumComponents = NumComponents;
			Attribute.UniqueId = UniqueId;
			FState State;
			State.Output = Out.Attributes.size();
			State.Type = Attribute.Type;
			State.DataType = DataType;
			State.NumComponents = NumComponents;
			Out.Attributes.push_back(std::move(Attribute));
			Decoder.States.push_back(States.size());
			States.push_back(std::move(State));
		}
		for (const size_t StateIndex : Decoder.States)
		{
			FState& State = States[StateIndex];
			uint8_t Kind = 0;
			if (!Buffer.Read(Kind) || Kind > 3)
			{
				return Fail("bad attribute decoder type");
			}
			State.Kind = EKind(Kind);
			State.PortableComponents = State.NumComponents;
			if (State.Kind == EKind::Quantization && State.DataType != Float32)
			{
				return Fail("quantized attribute that is not float");
			}
			if (State.Kind == EKind::Normals)
			{
				if (State.DataType != Float32 || State.NumComponents != 3)
				{
					return Fail("normals that are not three floats");
				}
				State.PortableComponents = 2;
			}
		}
		return true;
	}

	bool DecodeDecoder(FDecoder& Decoder)
	{
		if (!GenerateSequence(Decoder))
		{
			return false;
		}
		for (const size_t StateIndex : Decoder.States)
		{
			if (!DecodePortable(Decoder, States[StateIndex]))
			{
				return false;
			}
		}
		for (const size_t StateIndex : Decoder.States)
		{
			if (!DecodeTransformData(States[StateIndex]))
			{
				return false;
			}
		}
		for (const size_t StateIndex : Decoder.States)
		{
			if (!StoreValues(States[StateIndex]))
			{
				return false;
			}
		}
		return true;
	}

	// The order of the points whose values are stored, and each point's value index.
	bool GenerateSequence(FDecoder& Decoder)
	{
		const uint32_t NumPoints = Connectivity.NumPoints;
		if (!Connectivity.bEdgebreaker)
		{
			Decoder.PointIds.resize(NumPoints);
			for (uint32_t Point = 0; Point < NumPoints; ++Point)
			{
				Decoder.PointIds[Point] = Point;
			}
			return true;
		}
		bool bOk = true;
		if (Decoder.bCorner)
		{
			const FAttributeCornerTable& Table = Connectivity.AttributeData[size_t(Decoder.AttributeDataId)].Table;
			Decoder.AttributeTable = &Table;
			bOk = Traverse(Table, Decoder, false) && MapPoints(Table, Decoder);
		}
		else
		{
			bOk = Traverse(Connectivity.Corners, Decoder, Decoder.Traversal == 1) && MapPoints(Connectivity.Corners, Decoder);
		}
		return bOk || Fail("damaged attribute order");
	}

	template <class TTable>
	bool Traverse(const TTable& Table, FDecoder& Decoder, bool bPredictionDegree)
	{
		TTraversal<TTable> Traversal(Table, Connectivity.CornerToPoint, *Decoder.Encoding, Decoder.PointIds);
		for (int32_t Face = 0; Face < Table.NumFaces(); ++Face)
		{
			const bool bOk = bPredictionDegree ? Traversal.PredictionDegree(3 * Face) : Traversal.DepthFirst(3 * Face);
			if (!bOk)
			{
				return false;
			}
		}
		return true;
	}

	template <class TTable>
	bool MapPoints(const TTable& Table, FDecoder& Decoder)
	{
		const uint32_t NumPoints = Connectivity.NumPoints;
		const std::vector<int32_t>& VertexToData = Decoder.Encoding->VertexToData;
		for (const size_t StateIndex : Decoder.States)
		{
			std::vector<uint32_t>& Map = Out.Attributes[States[StateIndex].Output].PointToValue;
			Map.assign(NumPoints, std::numeric_limits<uint32_t>::max());
			for (int32_t Corner = 0; Corner < Table.NumCorners(); ++Corner)
			{
				const int32_t Vertex = Table.Vertex(Corner);
				if (Vertex < 0 || size_t(Vertex) >= VertexToData.size())
				{
					return false;
				}
				const int32_t Entry = VertexToData[size_t(Vertex)];
				const uint32_t Point = Connectivity.CornerToPoint[size_t(Corner)];
				if (Entry < 0 || uint32_t(Entry) >= NumPoints || Point >= NumPoints)
				{
					return false;
				}
				Map[Point] = uint32_t(Entry);
			}
		}
		return true;
	}

	bool DecodePortable(FDecoder& Decoder, FState& State)
	{
		const size_t NumEntries = Decoder.PointIds.size();
		if (State.Kind == EKind::Generic)
		{
			const size_t EntrySize = size_t(DataTypeSize(State.DataType)) * size_t(State.NumComponents);
			if (EntrySize == 0 || NumEntries > Buffer.Remaining() / EntrySize)
			{
				return Fail("truncated attribute values");
			}
			FAttribute& Attribute = Out.Attributes[State.Output];
			Attribute.NumValues = uint32_t(NumEntries);
			Attribute.Values.resize(NumEntries * size_t(State.NumComponents));
			const size_t ComponentSize = size_t(DataTypeSize(State.DataType));
			for (size_t Index = 0; Index < Attribute.Values.size(); ++Index)
			{
				Attribute.Values[Index] = RawToFloat(Buffer.Head() + Index * ComponentSize, State.DataType);
			}
			return Buffer.Advance(NumEntries * EntrySize);
		}
		return DecodeIntegers(Decoder, State);
	}

	// The integer values of an attribute: prediction header, corrections, prediction data, then
	// the values rebuilt from predictions and corrections.
	bool DecodeIntegers(FDecoder& Decoder, FState& State)
	{
		int8_t Method = MethodNone;
		int8_t TransformType = -1;
		if (!Buffer.Read(Method) || Method < MethodNone || Method > MethodGeometricNormal)
		{
			return Fail("bad prediction method");
		}
		FTransform Transform;
		Transform.NumComponents = State.PortableComponents;
		const bool bPredicted = Method != MethodNone;
		if (bPredicted)
		{
			if (!Buffer.Read(TransformType) || TransformType < -1 || TransformType > 3)
			{
				return Fail("bad prediction transform");
			}
			if (State.Kind == EKind::Normals)
			{
				if (TransformType != 3)
				{
					return Unsupported("normal transform other than the canonicalized octahedron");
				}
				Transform.bOctahedron = true;
			}
			else if (TransformType != 1)
			{
				return Unsupported("integer transform other than wrap");
			}
			const bool bMeshMethod = Method >= MethodParallelogram;
			if (!bMeshMethod || !Connectivity.bEdgebreaker)
			{
				// Without a corner table the mesh methods fall back to differences.
				Method = MethodDifference;
			}
			else if (Method == MethodMultiParallelogram || Method == MethodTexCoordsDeprecated)
			{
				return Unsupported("deprecated prediction method");
			}
		}
		const FState* Position = nullptr;
		if (Method == MethodTexCoordsPortable || Method == MethodGeometricNormal)
		{
			for (const FState& Candidate : States)
			{
				if (Candidate.Type == EAttributeType::Position)
				{
					Position = &Candidate;
					break;
				}
			}
			if (!Position || !Position->bPortable || Position->PortableComponents != 3)
			{
				return Fail("prediction from positions that are not decoded");
			}
			if (Method == MethodTexCoordsPortable && State.PortableComponents != 2)
			{
				return Fail("texture coordinate prediction of other than two components");
			}
		}

		const size_t NumEntries = Decoder.PointIds.size();
		const size_t NumValues = NumEntries * size_t(State.PortableComponents);
		if (NumValues > (size_t(1) << 28))
		{
			return Unsupported("too many attribute values");
		}
		State.Portable.assign(NumValues, 0);
		uint8_t bCompressed = 0;
		if (!Buffer.Read(bCompressed))
		{
			return Fail("truncated attribute values");
		}
		if (bCompressed)
		{
			if (!DecodeSymbols(uint32_t(NumValues), State.PortableComponents, Buffer,
					reinterpret_cast<uint32_t*>(State.Portable.data())))
			{
				return Fail("damaged attribute values");
			}
		}
		else
		{
			uint8_t NumBytes = 0;
			if (!Buffer.Read(NumBytes) || NumBytes > 4 || (NumBytes > 0 && NumValues > Buffer.Remaining() / NumBytes))
			{
				return Fail("truncated attribute values");
			}
			for (size_t Index = 0; Index < NumValues; ++Index)
			{
				uint32_t Value = 0;
				for (int Byte = 0; Byte < NumBytes; ++Byte)
				{
					Value |= uint32_t(Buffer.Head()[Byte]) << (8 * Byte);
				}
				Buffer.Advance(NumBytes);
				State.Portable[Index] = int32_t(Value);
			}
		}
		if (NumValues > 0 && (!bPredicted || !Transform.CorrectionsArePositive()))
		{
			for (int32_t& Value : State.Portable)
			{
				Value = SymbolToSigned(uint32_t(Value));
			}
		}
		if (bPredicted)
		{
			FPredictionData Data;
			if (!DecodePredictionData(Method, Transform, Data))
			{
				return Fail("damaged prediction data");
			}
			if (NumValues > 0 && !ComputeOriginalValues(Method, Transform, Data, Decoder, State, Position))
			{
				return Fail("damaged predicted values");
			}
		}
		State.bPortable = true;
		return true;
	}

	struct FPredictionData
	{
		std::vector<uint8_t> Creases[4];
		std::vector<uint8_t> Orientations;
		FBitDecoder Flips;
	};

	bool DecodePredictionData(int8_t Method, FTransform& Transform, FPredictionData& Data)
	{
		if (Method == MethodConstrainedMultiParallelogram)
		{
			for (std::vector<uint8_t>& Creases : Data.Creases)
			{
				uint32_t Count = 0;
				if (!Buffer.ReadVarint(Count) || Count > uint32_t(Connectivity.Corners.NumCorners()))
				{
					return false;
				}
				if (Count == 0)
				{
					continue;
				}
				FBitDecoder Bits;
				if (!Bits.StartDecoding(Buffer))
				{
					return false;
				}
				Creases.resize(Count);
				for (uint8_t& Crease : Creases)
				{
					Crease = Bits.DecodeBit() ? 1 : 0;
				}
			}
		}
		else if (Method == MethodTexCoordsPortable)
		{
			int32_t Count = 0;
			if (!Buffer.Read(Count) || Count < 0 || Count > Connectivity.Corners.NumCorners())
			{
				return false;
			}
			FBitDecoder Bits;
			if (!Bits.StartDecoding(Buffer))
			{
				return false;
			}
			Data.Orientations.resize(size_t(Count));
			bool bLast = true;
			for (uint8_t& Orientation : Data.Orientations)
			{
				if (!Bits.DecodeBit())
				{
					bLast = !bLast;
				}
				Orientation = bLast ? 1 : 0;
			}
		}
		if (!Transform.Decode(Buffer))
		{
			return false;
		}
		if (Method == MethodGeometricNormal)
		{
			return Data.Flips.StartDecoding(Buffer);
		}
		return true;
	}

	bool ComputeOriginalValues(int8_t Method, const FTransform& Transform, FPredictionData& Data, const FDecoder& Decoder,
		FState& State, const FState* Position)
	{
		int32_t* Values = State.Portable.data();
		const int Components = State.PortableComponents;
		const size_t NumEntries = Decoder.PointIds.size();
		if (Method == MethodDifference || Method == MethodUndefined)
		{
			const int32_t Zero[MaxComponents] = {};
			Transform.Original(Zero, Values, Values);
			for (size_t Index = 1; Index < NumEntries; ++Index)
			{
				int32_t* Current = Values + Index * size_t(Components);
				Transform.Original(Current - Components, Current, Current);
			}
			return true;
		}
		if (Decoder.Encoding->DataToCorner.size() != NumEntries)
		{
			return false;
		}
		if (Decoder.AttributeTable && Connectivity.AttributeData[size_t(Decoder.AttributeDataId)].bConnectivityUsed)
		{
			return ComputeMesh(*Decoder.AttributeTable, Method, Transform, Data, Decoder, State, Position);
		}
		return ComputeMesh(Connectivity.Corners, Method, Transform, Data, Decoder, State, Position);
	}

	template <class TTable>
	struct TMeshContext
	{
		const TTable& Table;
		const FEncodingData& Encoding;
		// The data index of a table vertex; INT_MAX (never available) for a bad vertex.
		int32_t DataOf(int32_t Vertex) const
		{
			return (Vertex < 0 || size_t(Vertex) >= Encoding.VertexToData.size()) ? INT_MAX : Encoding.VertexToData[size_t(Vertex)];
		}
	};

	template <class TTable>
	bool ComputeMesh(const TTable& Table, int8_t Method, const FTransform& Transform, FPredictionData& Data,
		const FDecoder& Decoder, FState& State, const FState* Position)
	{
		const TMeshContext<TTable> Mesh{Table, *Decoder.Encoding};
		switch (Method)
		{
		case MethodParallelogram:
			return Parallelogram(Mesh, Transform, State);
		case MethodConstrainedMultiParallelogram:
			return ConstrainedMultiParallelogram(Mesh, Transform, Data, State);
		case MethodTexCoordsPortable:
			return TexCoordsPortable(Mesh, Transform, Data, Decoder, State, *Position);
		case MethodGeometricNormal:
			return GeometricNormal(Mesh, Transform, Data, Decoder, State, *Position);
		default:
			return false;
		}
	}

	// The parallelogram opposite the corner's edge predicts the corner's value, when its three
	// other values are decoded.
	template <class TTable>
	static bool ParallelogramPrediction(const TMeshContext<TTable>& Mesh, int32_t DataId, int32_t Corner, const int32_t* Values,
		int Components, int32_t* OutPrediction)
	{
		const int32_t Opp = Mesh.Table.Opposite(Corner);
		if (Opp == Invalid)
		{
			return false;
		}
		const int32_t OppData = Mesh.DataOf(Mesh.Table.Vertex(Opp));
		const int32_t NextData = Mesh.DataOf(Mesh.Table.Vertex(Mesh.Table.Next(Opp)));
		const int32_t PreviousData = Mesh.DataOf(Mesh.Table.Vertex(Mesh.Table.Previous(Opp)));
		if (OppData < 0 || NextData < 0 || PreviousData < 0 || OppData >= DataId || NextData >= DataId || PreviousData >= DataId)
		{
			return false;
		}
		for (int Component = 0; Component < Components; ++Component)
		{
			const int64_t Result = int64_t(Values[size_t(NextData) * size_t(Components) + size_t(Component)]) +
				int64_t(Values[size_t(PreviousData) * size_t(Components) + size_t(Component)]) -
				int64_t(Values[size_t(OppData) * size_t(Components) + size_t(Component)]);
			OutPrediction[Component] = int32_t(uint32_t(uint64_t(Result)));
		}
		return true;
	}

	template <class TTable>
	bool Parallelogram(const TMeshContext<TTable>& Mesh, const FTransform& Transform, FState& State)
	{
		int32_t* Values = State.Portable.data();
		const int Components = State.PortableComponents;
		int32_t Prediction[MaxComponents] = {};
		Transform.Original(Prediction, Values, Values);
		const int32_t Count = int32_t(Mesh.Encoding.DataToCorner.size());
		for (int32_t DataId = 1; DataId < Count; ++DataId)
		{
			int32_t* Current = Values + size_t(DataId) * size_t(Components);
			if (ParallelogramPrediction(Mesh, DataId, Mesh.Encoding.DataToCorner[size_t(DataId)], Values, Components, Prediction))
			{
				Transform.Original(Prediction, Current, Current);
			}
			else
			{
				Transform.Original(Current - Components, Current, Current);
			}
		}
		return true;
	}

	// Up to four parallelograms around the vertex, each used unless the stream marks its edge
	// as a crease; their mean predicts the value.
	template <class TTable>
	bool ConstrainedMultiParallelogram(const TMeshContext<TTable>& Mesh, const FTransform& Transform, FPredictionData& Data,
		FState& State)
	{
		constexpr int MaxParallelograms = 4;
		int32_t* Values = State.Portable.data();
		const int Components = State.PortableComponents;
		int32_t Predictions[MaxParallelograms][MaxComponents] = {};
		Transform.Original(Predictions[0], Values, Values);
		size_t CreasePositions[MaxParallelograms] = {};
		const int32_t Count = int32_t(Mesh.Encoding.DataToCorner.size());
		const int32_t Limit = Mesh.Table.NumCorners() + 1;
		for (int32_t DataId = 1; DataId < Count; ++DataId)
		{
			const int32_t Start = Mesh.Encoding.DataToCorner[size_t(DataId)];
			int32_t Corner = Start;
			int NumParallelograms = 0;
			bool bFirstPass = true;
			int32_t Steps = 0;
			while (Corner != Invalid)
			{
				if (ParallelogramPrediction(Mesh, DataId, Corner, Values, Components, Predictions[NumParallelograms]))
				{
					if (++NumParallelograms == MaxParallelograms)
					{
						break;
					}
				}
				Corner = bFirstPass ? Mesh.Table.SwingLeft(Corner) : Mesh.Table.SwingRight(Corner);
				if (Corner == Start || ++Steps > Limit)
				{
					break;
				}
				if (Corner == Invalid && bFirstPass)
				{
					bFirstPass = false;
					Corner = Mesh.Table.SwingRight(Start);
				}
			}
			int32_t Sum[MaxComponents] = {};
			int NumUsed = 0;
			for (int Index = 0; Index < NumParallelograms; ++Index)
			{
				const int Context = NumParallelograms - 1;
				const size_t Position = CreasePositions[Context]++;
				if (Position >= Data.Creases[Context].size())
				{
					return false;
				}
				if (!Data.Creases[Context][Position])
				{
					++NumUsed;
					for (int Component = 0; Component < Components; ++Component)
					{
						Sum[Component] = WAdd(Sum[Component], Predictions[Index][Component]);
					}
				}
			}
			int32_t* Current = Values + size_t(DataId) * size_t(Components);
			if (NumUsed == 0)
			{
				Transform.Original(Current - Components, Current, Current);
			}
			else
			{
				for (int Component = 0; Component < Components; ++Component)
				{
					Sum[Component] /= NumUsed;
				}
				Transform.Original(Sum, Current, Current);
			}
		}
		return true;
	}

	// The portable position of a data entry of the predicted attribute; false when out of range.
	static bool PositionOf(const FState& Position, const std::vector<uint32_t>& PositionMap, const FDecoder& Decoder,
		int32_t DataId, int64_t* Out)
	{
		if (DataId < 0 || size_t(DataId) >= Decoder.PointIds.size())
		{
			return false;
		}
		const uint32_t Point = Decoder.PointIds[size_t(DataId)];
		uint32_t Value = Point;
		if (!PositionMap.empty())
		{
			if (Point >= PositionMap.size())
			{
				return false;
			}
			Value = PositionMap[Point];
		}
		if (size_t(Value) >= Position.Portable.size() / 3)
		{
			return false;
		}
		for (int Component = 0; Component < 3; ++Component)
		{
			Out[Component] = Position.Portable[size_t(Value) * 3 + size_t(Component)];
		}
		return true;
	}

	static uint64_t FloorSqrt(uint64_t Number)
	{
		if (Number == 0)
		{
			return 0;
		}
		uint64_t Rest = Number;
		uint64_t Root = 1;
		while (Rest >= 2)
		{
			Root *= 2;
			Rest /= 4;
		}
		do
		{
			Root = (Root + Number / Root) / 2;
		} while (Root * Root > Number);
		return Root;
	}

	// Texture coordinates predicted from the triangle's positions and the two decoded corners'
	// coordinates; the stream gives the side of the edge the prediction lies on.
	template <class TTable>
	bool TexCoordsPortable(const TMeshContext<TTable>& Mesh, const FTransform& Transform, FPredictionData& Data,
		const FDecoder& Decoder, FState& State, const FState& Position)
	{
		int32_t* Values = State.Portable.data();
		const std::vector<uint32_t>& PositionMap = Out.Attributes[Position.Output].PointToValue;
		const int32_t Count = int32_t(Mesh.Encoding.DataToCorner.size());
		for (int32_t DataId = 0; DataId < Count; ++DataId)
		{
			const int32_t Corner = Mesh.Encoding.DataToCorner[size_t(DataId)];
			const int32_t NextData = Mesh.DataOf(Mesh.Table.Vertex(Mesh.Table.Next(Corner)));
			const int32_t PreviousData = Mesh.DataOf(Mesh.Table.Vertex(Mesh.Table.Previous(Corner)));
			int32_t Predicted[2] = {0, 0};
			bool bDone = false;
			if (PreviousData >= 0 && NextData >= 0 && PreviousData < DataId && NextData < DataId)
			{
				const int64_t NUV[2] = {Values[size_t(NextData) * 2], Values[size_t(NextData) * 2 + 1]};
				const int64_t PUV[2] = {Values[size_t(PreviousData) * 2], Values[size_t(PreviousData) * 2 + 1]};
				if (NUV[0] == PUV[0] && NUV[1] == PUV[1])
				{
					Predicted[0] = int32_t(PUV[0]);
					Predicted[1] = int32_t(PUV[1]);
					bDone = true;
				}
				else
				{
					int64_t TipPosition[3];
					int64_t NextPosition[3];
					int64_t PreviousPosition[3];
					if (!PositionOf(Position, PositionMap, Decoder, DataId, TipPosition) ||
						!PositionOf(Position, PositionMap, Decoder, NextData, NextPosition) ||
						!PositionOf(Position, PositionMap, Decoder, PreviousData, PreviousPosition))
					{
						return false;
					}
					int64_t PN[3];
					int64_t CN[3];
					for (int Axis = 0; Axis < 3; ++Axis)
					{
						PN[Axis] = PreviousPosition[Axis] - NextPosition[Axis];
						CN[Axis] = TipPosition[Axis] - NextPosition[Axis];
					}
					const uint64_t PNNorm2 = uint64_t(W64Add(W64Add(W64Mul(PN[0], PN[0]), W64Mul(PN[1], PN[1])), W64Mul(PN[2], PN[2])));
					if (PNNorm2 != 0)
					{
						if (PNNorm2 > uint64_t(std::numeric_limits<int64_t>::max()))
						{
							return false;
						}
						const int64_t CNDotPN = W64Add(W64Add(W64Mul(PN[0], CN[0]), W64Mul(PN[1], CN[1])), W64Mul(PN[2], CN[2]));
						const int64_t PNUV[2] = {PUV[0] - NUV[0], PUV[1] - NUV[1]};
						const int64_t NUVMax = std::max(Abs64(NUV[0]), Abs64(NUV[1]));
						if (uint64_t(NUVMax) > uint64_t(std::numeric_limits<int64_t>::max()) / PNNorm2)
						{
							return false;
						}
						const int64_t PNUVMax = std::max(Abs64(PNUV[0]), Abs64(PNUV[1]));
						if (Abs64(CNDotPN) > std::numeric_limits<int64_t>::max() / PNUVMax)
						{
							return false;
						}
						int64_t XUV[2];
						for (int Axis = 0; Axis < 2; ++Axis)
						{
							XUV[Axis] = int64_t(uint64_t(NUV[Axis]) * PNNorm2 + uint64_t(PNUV[Axis]) * uint64_t(CNDotPN));
						}
						const int64_t PNMax = std::max(std::max(Abs64(PN[0]), Abs64(PN[1])), Abs64(PN[2]));
						if (Abs64(CNDotPN) > std::numeric_limits<int64_t>::max() / PNMax)
						{
							return false;
						}
						int64_t CX[3];
						for (int Axis = 0; Axis < 3; ++Axis)
						{
							const int64_t XPosition = W64Add(NextPosition[Axis], W64Mul(CNDotPN, PN[Axis]) / int64_t(PNNorm2));
							CX[Axis] = W64Sub(TipPosition[Axis], XPosition);
						}
						const uint64_t CXNorm2 = uint64_t(W64Add(W64Add(W64Mul(CX[0], CX[0]), W64Mul(CX[1], CX[1])), W64Mul(CX[2], CX[2])));
						const uint64_t NormSquared = FloorSqrt(CXNorm2 * PNNorm2);
						const int64_t CXUV[2] = {W64Mul(PNUV[1], int64_t(NormSquared)), W64Mul(-PNUV[0], int64_t(NormSquared))};
						if (Data.Orientations.empty())
						{
							return false;
						}
						const bool bOrientation = Data.Orientations.back() != 0;
						Data.Orientations.pop_back();
						for (int Axis = 0; Axis < 2; ++Axis)
						{
							const int64_t Scaled = bOrientation ? W64Add(XUV[Axis], CXUV[Axis]) : W64Sub(XUV[Axis], CXUV[Axis]);
							Predicted[Axis] = int32_t(uint32_t(uint64_t(Scaled / int64_t(PNNorm2))));
						}
						bDone = true;
					}
				}
			}
			if (!bDone)
			{
				// Fall back to a neighbour's value, or the previous value.
				size_t Offset = 0;
				bool bZero = false;
				if (PreviousData >= 0 && PreviousData < DataId)
				{
					Offset = size_t(PreviousData) * 2;
				}
				if (NextData >= 0 && NextData < DataId)
				{
					Offset = size_t(NextData) * 2;
				}
				else if (DataId > 0)
				{
					Offset = size_t(DataId - 1) * 2;
				}
				else
				{
					bZero = true;
				}
				if (!bZero)
				{
					Predicted[0] = Values[Offset];
					Predicted[1] = Values[Offset + 1];
				}
			}
			int32_t* Current = Values + size_t(DataId) * 2;
			Transform.Original(Predicted, Current, Current);
		}
		return true;
	}

	// Normals predicted from the area-weighted normals of the faces around the vertex (from the
	// portable positions); a bit a value says whether the prediction is flipped.
	template <class TTable>
	bool GeometricNormal(const TMeshContext<TTable>& Mesh, const FTransform& Transform, FPredictionData& Data,
		const FDecoder& Decoder, FState& State, const FState& Position)
	{
		FOctahedron Octahedron;
		int32_t Bits = 0;
		while ((uint32_t(Transform.Octahedron.MaxQuantized) >> Bits) != 0)
		{
			++Bits;
		}
		if (!Octahedron.SetBits(Bits))
		{
			return false;
		}
		int32_t* Values = State.Portable.data();
		const std::vector<uint32_t>& PositionMap = Out.Attributes[Position.Output].PointToValue;
		const int32_t Count = int32_t(Mesh.Encoding.DataToCorner.size());
		auto PositionAt = [&](int32_t Corner, int64_t* OutPosition)
		{
			const int32_t DataId = Mesh.DataOf(Mesh.Table.Vertex(Corner));
			return DataId != INT_MAX && PositionOf(Position, PositionMap, Decoder, DataId, OutPosition);
		};
		for (int32_t DataId = 0; DataId < Count; ++DataId)
		{
			const int32_t Corner = Mesh.Encoding.DataToCorner[size_t(DataId)];
			int64_t CenterPosition[3];
			if (!PositionAt(Corner, CenterPosition))
			{
				return false;
			}
			int64_t Normal[3] = {0, 0, 0};
			for (TVertexCorners<TTable> It(Mesh.Table, Corner); !It.End(); It.Next())
			{
				int64_t NextPosition[3];
				int64_t PreviousPosition[3];
				if (!PositionAt(Mesh.Table.Next(It.Get()), NextPosition) || !PositionAt(Mesh.Table.Previous(It.Get()), PreviousPosition))
				{
					return false;
				}
				int64_t U[3];
				int64_t V[3];
				for (int Axis = 0; Axis < 3; ++Axis)
				{
					U[Axis] = NextPosition[Axis] - CenterPosition[Axis];
					V[Axis] = PreviousPosition[Axis] - CenterPosition[Axis];
				}
				Normal[0] = W64Add(Normal[0], W64Sub(W64Mul(U[1], V[2]), W64Mul(U[2], V[1])));
				Normal[1] = W64Add(Normal[1], W64Sub(W64Mul(U[2], V[0]), W64Mul(U[0], V[2])));
				Normal[2] = W64Add(Normal[2], W64Sub(W64Mul(U[0], V[1]), W64Mul(U[1], V[0])));
			}
			int64_t AbsSum = 0;
			for (const int64_t Component : Normal)
			{
				const int64_t Next = Abs64(Component);
				if (AbsSum > std::numeric_limits<int64_t>::max() - Next)
				{
					AbsSum = std::numeric_limits<int64_t>::max();
					break;
				}
				AbsSum += Next;
			}
			constexpr int64_t UpperBound = int64_t(1) << 29;
			if (AbsSum > UpperBound)
			{
				const int64_t Quotient = AbsSum / UpperBound;
				for (int64_t& Component : Normal)
				{
					Component /= Quotient;
				}
			}
			int32_t Predicted[3] = {int32_t(Normal[0]), int32_t(Normal[1]), int32_t(Normal[2])};
			Octahedron.CanonicalizeIntegerVector(Predicted);
			if (Data.Flips.DecodeBit())
			{
				for (int32_t& Component : Predicted)
				{
					Component = WNeg(Component);
				}
			}
			int32_t Coords[2];
			Octahedron.IntegerVectorToCoords(Predicted, Coords[0], Coords[1]);
			int32_t* Current = Values + size_t(DataId) * 2;
			Transform.Original(Coords, Current, Current);
		}
		return true;
	}

	bool DecodeTransformData(FState& State)
	{
		if (State.Kind == EKind::Quantization)
		{
			State.Min.resize(size_t(State.NumComponents));
			uint8_t Bits = 0;
			if (!Buffer.ReadBytes(State.Min.data(), State.Min.size() * sizeof(float)) || !Buffer.Read(State.Range) ||
				!Buffer.Read(Bits) || Bits < 1 || Bits > 30)
			{
				return Fail("bad quantization");
			}
			State.QuantizationBits = Bits;
		}
		else if (State.Kind == EKind::Normals)
		{
			uint8_t Bits = 0;
			if (!Buffer.Read(Bits))
			{
				return Fail("bad normal quantization");
			}
			State.OctahedronBits = Bits;
		}
		return true;
	}

	bool StoreValues(FState& State)
	{
		FAttribute& Attribute = Out.Attributes[State.Output];
		if (State.Kind == EKind::Generic)
		{
			return true;
		}
		const size_t NumEntries = State.Portable.size() / size_t(State.PortableComponents);
		Attribute.NumValues = uint32_t(NumEntries);
		Attribute.Values.resize(NumEntries * size_t(State.NumComponents));
		if (State.Kind == EKind::Integer)
		{
			for (size_t Index = 0; Index < State.Portable.size(); ++Index)
			{
				if (!IntegerToFloat(State.Portable[Index], State.DataType, Attribute.Values[Index]))
				{
					return Unsupported("integer attribute of this data type");
				}
			}
			return true;
		}
		if (State.Kind == EKind::Quantization)
		{
			const int32_t MaxQuantized = int32_t((1u << uint32_t(State.QuantizationBits)) - 1);
			const float Delta = State.Range / float(MaxQuantized);
			for (size_t Index = 0; Index < State.Portable.size(); ++Index)
			{
				const float Dequantized = float(State.Portable[Index]) * Delta;
				Attribute.Values[Index] = Dequantized + State.Min[Index % size_t(State.NumComponents)];
			}
			return true;
		}
		FOctahedron Octahedron;
		if (!Octahedron.SetBits(State.OctahedronBits))
		{
			return Fail("bad normal quantization");
		}
		for (size_t Index = 0; Index < NumEntries; ++Index)
		{
			Octahedron.CoordsToUnitVector(State.Portable[Index * 2], State.Portable[Index * 2 + 1], &Attribute.Values[Index * 3]);
		}
		return true;
	}

	FBuffer& Buffer;
	FConnectivity& Connectivity;
	FMesh& Out;
	std::string& Error;
	bool& bUnsupported;
	std::vector<FDecoder> Decoders;
	std::vector<FState> States;
};
} // namespace

bool DecodeAttributes(FBuffer& Buffer, FConnectivity& Connectivity, FMesh& Out, std::string& Error, bool& bUnsupported)
{
	FAttributeReader Reader(Buffer, Connectivity, Out, Error, bUnsupported);
	return Reader.Read();
}
} // namespace VornicDraco::Detail
