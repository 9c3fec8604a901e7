#include "Readers/VornicDocumentWire.h"

namespace VornicDocumentWire
{
namespace
{
// Field numbers of the schema's messages that the split looks into.
constexpr uint32 DocumentSections = 4;
constexpr uint32 SectionSceneGraph = 2;
constexpr uint32 SectionLastData = 6;
constexpr uint32 GraphVertices = 4;
constexpr uint32 GraphNormals = 5;
constexpr uint32 GraphPolygons = 7;
constexpr uint32 TableGuid = 1;
constexpr uint32 TableValues = 2;

enum EWireType : uint32
{
	WireVarint = 0,
	WireFixed64 = 1,
	WireLength = 2,
	WireFixed32 = 5,
};

class FCursor
{
public:
	FCursor(const uint8* InData, size_t InSize) : Data(InData), End(InData + InSize) {}

	bool AtEnd() const { return Data == End; }
	const uint8* Position() const { return Data; }

	// A varint of at most MaxBytes bytes (protobuf takes ten for a value, five for a tag or a length).
	bool Varint(uint64& Out, int32 MaxBytes = 10)
	{
		Out = 0;
		for (int Shift = 0; Shift < 7 * MaxBytes; Shift += 7)
		{
			if (Data == End)
			{
				return false;
			}
			const uint8 Byte = *Data++;
			if (Shift < 64)
			{
				Out |= uint64(Byte & 0x7f) << Shift;
			}
			if ((Byte & 0x80) == 0)
			{
				return true;
			}
		}
		return false;
	}

	// One field: its number and wire type, and for a length-delimited one its payload.
	bool Field(uint32& OutNumber, uint32& OutType, FSpan& OutPayload)
	{
		uint64 Tag = 0;
		if (!Varint(Tag, 5) || (Tag >> 3) == 0 || (Tag >> 3) > 0x1fffffff)
		{
			return false;
		}
		OutNumber = uint32(Tag >> 3);
		OutType = uint32(Tag & 7);
		OutPayload = FSpan();
		switch (OutType)
		{
		case WireVarint:
		{
			uint64 Unused = 0;
			return Varint(Unused);
		}
		case WireFixed64:
			return Skip(8, OutPayload);
		case WireFixed32:
			return Skip(4, OutPayload);
		case WireLength:
		{
			uint64 Size = 0;
			return Varint(Size, 5) && Size <= 0x7fffffffu && Skip(Size, OutPayload);
		}
		default:
			// Groups are not part of this schema.
			return false;
		}
	}

private:
	bool Skip(uint64 Count, FSpan& OutPayload)
	{
		if (Count > uint64(End - Data))
		{
			return false;
		}
		OutPayload = FSpan{Data, size_t(Count)};
		Data += Count;
		return true;
	}

	const uint8* Data;
	const uint8* End;
};

// Calls Visit(Number, Type, Payload, Start, End) for each field of Bytes in stored order (Start and
// End bound the whole field); false when a field is cut or malformed, or when Visit says so.
template <typename FVisit>
bool ForEachField(const FSpan& Bytes, FVisit&& Visit)
{
	FCursor Cursor(Bytes.Data, Bytes.Size);
	while (!Cursor.AtEnd())
	{
		const uint8* Start = Cursor.Position();
		uint32 Number = 0;
		uint32 Type = 0;
		FSpan Payload;
		if (!Cursor.Field(Number, Type, Payload) || !Visit(Number, Type, Payload, Start, Cursor.Position()))
		{
			return false;
		}
	}
	return true;
}

void AppendVarint(std::string& Out, uint64 Value)
{
	while (Value >= 0x80)
	{
		Out.push_back(char(uint8(Value) | 0x80));
		Value >>= 7;
	}
	Out.push_back(char(Value));
}

void AppendBytes(std::string& Out, const uint8* From, const uint8* To)
{
	Out.append(reinterpret_cast<const char*>(From), size_t(To - From));
}

void AppendLengthField(std::string& Out, uint32 Number, const std::string& Payload)
{
	AppendVarint(Out, (uint64(Number) << 3) | WireLength);
	AppendVarint(Out, Payload.size());
	Out += Payload;
}

// Well-formed UTF-8 (what protobuf requires of a string field), without surrogates or overlongs.
bool IsUtf8(const uint8* Text, size_t Size)
{
	size_t Index = 0;
	while (Index < Size)
	{
		const uint8 Lead = Text[Index];
		if (Lead < 0x80)
		{
			++Index;
			continue;
		}
		size_t Length = 0;
		uint32 Code = 0;
		if ((Lead & 0xe0) == 0xc0)
		{
			Length = 2;
			Code = Lead & 0x1f;
		}
		else if ((Lead & 0xf0) == 0xe0)
		{
			Length = 3;
			Code = Lead & 0x0f;
		}
		else if ((Lead & 0xf8) == 0xf0)
		{
			Length = 4;
			Code = Lead & 0x07;
		}
		else
		{
			return false;
		}
		if (Index + Length > Size)
		{
			return false;
		}
		for (size_t Next = 1; Next < Length; ++Next)
		{
			const uint8 Byte = Text[Index + Next];
			if ((Byte & 0xc0) != 0x80)
			{
				return false;
			}
			Code = (Code << 6) | (Byte & 0x3f);
		}
		const uint32 Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
		if (Code < Smallest[Length] || Code > 0x10ffff || (Code >= 0xd800 && Code <= 0xdfff))
		{
			return false;
		}
		Index += Length;
	}
	return true;
}

// Counts the varints of a packed run; false when one is cut or longer than ten bytes. A varint ends
// at its first byte below 0x80, so the count is the number of such bytes; the run is whole when its
// last byte ends a varint, and no varint is longer than ten bytes when no more than nine bytes in a
// row continue one. Eight bytes are looked at a time, as the runs of a large table are long.
bool CountVarints(const FSpan& Span, size_t& OutCount)
{
	const uint8* Data = Span.Data;
	const size_t Size = Span.Size;
	if (Size > 0 && Data[Size - 1] >= 0x80)
	{
		return false;
	}
	constexpr uint64 HighBits = 0x8080808080808080ull;
	size_t Count = 0;
	// Bytes continuing a varint since the last one that ended one.
	size_t Continuing = 0;
	size_t Index = 0;
	for (; Index + 8 <= Size; Index += 8)
	{
		uint64 Word;
		std::memcpy(&Word, Data + Index, 8);
		// The high bit of each byte that ends a varint (the bytes in stored order, low byte first).
		const uint64 Ends = ~Word & HighBits;
		if (Ends == 0)
		{
			Continuing += 8;
			if (Continuing > 9)
			{
				return false;
			}
			continue;
		}
		if (Continuing + size_t(FMath::CountTrailingZeros64(Ends) / 8) > 9)
		{
			return false;
		}
		// One bit a byte, summed into the top byte (no more than eight).
		Count += size_t(((Ends >> 7) * 0x0101010101010101ull) >> 56);
		Continuing = 7 - size_t((63 - FMath::CountLeadingZeros64(Ends)) / 8);
	}
	for (; Index < Size; ++Index)
	{
		if (Data[Index] >= 0x80)
		{
			if (++Continuing > 9)
			{
				return false;
			}
			continue;
		}
		++Count;
		Continuing = 0;
	}
	OutCount = Count;
	return true;
}

// A Vector3DTable (doubles) or PolyTable (varints).
bool ReadTable(const FSpan& Payload, bool bDoubles, FTable& Out)
{
	return ForEachField(Payload, [&](uint32 Number, uint32 Type, const FSpan& Field, const uint8* Start, const uint8* End)
	{
		if (Number == TableGuid)
		{
			if (Type != WireLength || !IsUtf8(Field.Data, Field.Size))
			{
				return false;
			}
			Out.Guid.assign(reinterpret_cast<const char*>(Field.Data), Field.Size);
		}
		else if (Number == TableValues)
		{
			if (bDoubles && Type == WireLength)
			{
				if (Field.Size % 8 != 0)
				{
					return false;
				}
				Out.Spans.push_back(Field);
				Out.NumValues += Field.Size / 8;
			}
			else if (bDoubles && Type == WireFixed64)
			{
				Out.Spans.push_back(Field);
				Out.NumValues += 1;
			}
			else if (!bDoubles && (Type == WireLength || Type == WireVarint))
			{
				// A single stored varint is the bytes between the tag and the field's end.
				FSpan Values = Field;
				if (Type == WireVarint)
				{
					FCursor Tag(Start, size_t(End - Start));
					uint64 Unused = 0;
					Tag.Varint(Unused);
					Values = FSpan{Tag.Position(), size_t(End - Tag.Position())};
				}
				size_t Count = 0;
				if (!CountVarints(Values, Count))
				{
					return false;
				}
				Out.Spans.push_back(Values);
				Out.NumValues += Count;
			}
			else
			{
				return false;
			}
		}
		return true;
	});
}

// A scene graph without its three table lists, and the tables.
bool SplitGraph(const FSpan& Payload, std::string& OutStripped, FGraphTables& OutTables)
{
	OutTables.bPresent = true;
	return ForEachField(Payload, [&](uint32 Number, uint32 Type, const FSpan& Field, const uint8* Start, const uint8* End)
	{
		if (Number != GraphVertices && Number != GraphNormals && Number != GraphPolygons)
		{
			AppendBytes(OutStripped, Start, End);
			return true;
		}
		if (Type != WireLength)
		{
			return false;
		}
		std::vector<FTable>& List = Number == GraphVertices ? OutTables.Vertices : (Number == GraphNormals ? OutTables.Normals : OutTables.Polygons);
		List.emplace_back();
		return ReadTable(Field, Number != GraphPolygons, List.back());
	});
}

// A section with its scene graph (if it is one) stripped; other sections are copied as stored.
bool SplitSection(const FSpan& Payload, std::string& OutSection, FGraphTables& OutTables)
{
	int32 NumData = 0;
	return ForEachField(Payload, [&](uint32 Number, uint32 Type, const FSpan& Field, const uint8* Start, const uint8* End)
	{
		if (Number >= SectionSceneGraph && Number <= SectionLastData)
		{
			// One member of the section's one-of, once: anything else (merges, switches) is left to
			// protobuf.
			if (++NumData > 1 || Type != WireLength)
			{
				return false;
			}
			if (Number == SectionSceneGraph)
			{
				std::string Graph;
				if (!SplitGraph(Field, Graph, OutTables))
				{
					return false;
				}
				AppendLengthField(OutSection, SectionSceneGraph, Graph);
				return true;
			}
		}
		AppendBytes(OutSection, Start, End);
		return true;
	});
}
} // namespace

bool SplitDocument(const uint8* Data, size_t Size, std::string& OutStripped, std::vector<FGraphTables>& OutTables)
{
	OutStripped.clear();
	OutTables.clear();
	return ForEachField(FSpan{Data, Size}, [&](uint32 Number, uint32 Type, const FSpan& Field, const uint8* Start, const uint8* End)
	{
		if (Number != DocumentSections)
		{
			AppendBytes(OutStripped, Start, End);
			return true;
		}
		if (Type != WireLength)
		{
			return false;
		}
		std::string Section;
		OutTables.emplace_back();
		if (!SplitSection(Field, Section, OutTables.back()))
		{
			return false;
		}
		AppendLengthField(OutStripped, DocumentSections, Section);
		return true;
	});
}

const uint8* Doubles(const FTable& Table, std::vector<uint8>& Scratch)
{
	if (Table.Spans.size() == 1)
	{
		return Table.Spans[0].Data;
	}
	Scratch.clear();
	Scratch.reserve(Table.NumValues * 8);
	for (const FSpan& Span : Table.Spans)
	{
		Scratch.insert(Scratch.end(), Span.Data, Span.Data + Span.Size);
	}
	return Scratch.data();
}

void ReadUInt32s(const FTable& Table, uint32* Out, size_t Count)
{
	// The spans were checked when the document was split: every varint is whole and at most ten
	// bytes. Only the first five bytes reach the low 32 bits; the rest are skipped.
	size_t Index = 0;
	for (const FSpan& Span : Table.Spans)
	{
		const uint8* Data = Span.Data;
		const uint8* const End = Span.Data + Span.Size;
		while (Index < Count && Data < End)
		{
			uint32 Value = Data[0] & 0x7fu;
			size_t Length = 1;
			if (Data[0] >= 0x80)
			{
				for (; Length < 5 && (Data[Length - 1] & 0x80); ++Length)
				{
					Value |= uint32(Data[Length] & 0x7fu) << (7 * Length);
				}
				while (Data[Length - 1] & 0x80)
				{
					++Length;
				}
			}
			Out[Index++] = Value;
			Data += Length;
		}
	}
}
} // namespace VornicDocumentWire
