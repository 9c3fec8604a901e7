#include "Readers/VornicIESReader.h"

#include "Engine/TextureLightProfile.h"
#include "Misc/CappedFile.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogVornicIESReader, Log, All);

namespace
{
const TLimitSetting<int64> MaxIESFileBytes(TEXT("VornicDocuments"), TEXT("MaxIESFileBytes"), 16ll * 1024 * 1024, 1);
constexpr int32 ProfileWidth = 256;

// The file as blank-separated words (commas count as blanks); missing words at the end read as 0.
class FWords
{
public:
	explicit FWords(const std::string& Text)
	{
		size_t At = 0;
		while (At < Text.size())
		{
			while (At < Text.size() && (std::isspace(static_cast<unsigned char>(Text[At])) || Text[At] == ','))
			{
				++At;
			}
			const size_t Start = At;
			while (At < Text.size() && !std::isspace(static_cast<unsigned char>(Text[At])) && Text[At] != ',')
			{
				++At;
			}
			if (At > Start)
			{
				Words.push_back(Text.substr(Start, At - Start));
			}
		}
	}

	bool AtEnd() const { return Next >= Words.size(); }
	std::string Word() { return AtEnd() ? std::string() : Words[Next++]; }
	double Number()
	{
		const std::string Text = Word();
		const double Value = FCStringAnsi::Atod(Text.c_str());
		return std::isfinite(Value) ? Value : 0.0;
	}
	int64 Integer()
	{
		const double Value = Number();
		return Value > -1e15 && Value < 1e15 ? int64(Value) : 0;
	}
	void Skip(int64 Count)
	{
		Next = Count < 0 || uint64(Count) > Words.size() - Next ? Words.size() : Next + size_t(Count);
	}

private:
	std::vector<std::string> Words;
	size_t Next = 0;
};

// Position of X in an ascending list: an index plus the fraction towards the next entry.
float PositionIn(float X, const TArray<float>& Angles)
{
	const int32 N = Angles.Num();
	if (N == 0)
	{
		return -1.0f;
	}
	if (X < Angles[0])
	{
		return 0.0f;
	}
	if (X > Angles[N - 1])
	{
		return float(N - 1);
	}
	int32 Low = 0;
	int32 High = N - 1;
	while (Low < High)
	{
		const int32 Mid = (Low + High + 1) / 2;
		if (Angles[Mid] <= X)
		{
			Low = Mid;
		}
		else
		{
			High = Mid - 1;
		}
	}
	float Fraction = 0.0f;
	if (Low + 1 < N)
	{
		const double Span = double(Angles[Low + 1]) - double(Angles[Low]);
		if (Span > 1e-10)
		{
			Fraction = float((double(X) - double(Angles[Low])) / Span);
		}
	}
	return float(Low) + Fraction;
}

// IEEE half precision, nearest representable value with ties to even.
uint16 ToHalf(float Value)
{
	uint32 Bits = 0;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	const uint32 Sign = (Bits >> 16) & 0x8000u;
	const int32 Exponent = int32((Bits >> 23) & 0xff);
	uint32 Mantissa = Bits & 0x7fffffu;
	if (Exponent == 0xff)
	{
		return uint16(Sign | 0x7c00u | (Mantissa ? 0x200u : 0u));
	}
	const int32 HalfExponent = Exponent - 127 + 15;
	if (HalfExponent >= 0x1f)
	{
		return uint16(Sign | 0x7c00u);
	}
	if (HalfExponent <= 0)
	{
		if (HalfExponent < -10)
		{
			return uint16(Sign);
		}
		Mantissa |= 0x800000u;
		const int32 Shift = 14 - HalfExponent;
		uint32 Half = Mantissa >> Shift;
		const uint32 Rest = Mantissa & ((1u << Shift) - 1u);
		const uint32 Halfway = 1u << (Shift - 1);
		if (Rest > Halfway || (Rest == Halfway && (Half & 1u)))
		{
			++Half;
		}
		return uint16(Sign | Half);
	}
	uint32 Half = (uint32(HalfExponent) << 10) | (Mantissa >> 13);
	const uint32 Rest = Mantissa & 0x1fffu;
	if (Rest > 0x1000u || (Rest == 0x1000u && (Half & 1u)))
	{
		++Half;
	}
	return uint16(Sign | Half);
}
} // namespace

float InterpolateBilinear(const TArray<TArray<float>>& Table, float Row, float Column)
{
	const int32 Rows = Table.Num();
	if (Rows == 0)
	{
		return 0.0f;
	}
	const int32 I = int32(std::floor(Row));
	const int32 J = int32(std::floor(Column));
	auto Wrap = [](int32 Index, int32 Count) { return Count > 0 ? ((Index % Count) + Count) % Count : 0; };
	auto Along = [&](const TArray<float>& Line) {
		const int32 Length = Line.Num();
		if (Length == 0)
		{
			return 0.0f;
		}
		return std::lerp(Line[Wrap(J, Length)], Line[Wrap(J + 1, Length)], Column - float(J));
	};
	return std::lerp(Along(Table[Wrap(I, Rows)]), Along(Table[Wrap(I + 1, Rows)]), Row - float(I));
}

VornicIESReader::VornicIESReader(const FString& Path, UObject* Outer) : TextureOuter(Outer)
{
	TArray<uint8> Bytes;
	if (FCappedFile::LoadBytes(Path, MaxIESFileBytes.Get(), Bytes) != ECappedFileRead::Read || Bytes.IsEmpty())
	{
		return;
	}
	const int64 Size = Bytes.Num();
	FWords Words(std::string(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num())));
	std::string Tilt;
	while (!Words.AtEnd() && Tilt.find("TILT=") == std::string::npos)
	{
		Tilt = Words.Word();
	}
	if (Tilt.find("TILT=") == std::string::npos)
	{
		return;
	}
	if (Tilt == "TILT=INCLUDE")
	{
		Words.Word();
		Words.Skip(2 * Words.Integer());
	}
	const int64 Lamps = Words.Integer();
	LumensPerLamp = float(Words.Number());
	Words.Number(); // the candela multiplier, read and not used
	const int64 NumVertical = Words.Integer();
	const int64 NumHorizontal = Words.Integer();
	Words.Skip(5); // photometric and units type, width, length, height
	Words.Skip(3); // ballast factor, ballast-lamp factor, input watts
	// Counts are bounded by what the file can hold.
	if (Lamps <= 0 || Lamps > MAX_int32 || NumVertical <= 0 || NumHorizontal <= 0 || NumVertical > Size || NumHorizontal > Size ||
		NumVertical * NumHorizontal > Size)
	{
		UE_LOG(LogVornicIESReader, Warning, TEXT("An IES profile without lamps or angles gives no texture: %s"), *FPaths::GetCleanFilename(Path));
		return;
	}
	NumberOfLamps = int32(Lamps);
	NumVerticalAngles = int32(NumVertical);
	NumHorizontalAngles = int32(NumHorizontal);
	VerticalAngles.Reserve(NumVerticalAngles);
	for (int32 Index = 0; Index < NumVerticalAngles; ++Index)
	{
		VerticalAngles.Add(float(Words.Number()));
	}
	if (VerticalAngles[0] > 0.0f)
	{
		const float First = VerticalAngles[0];
		for (float& Angle : VerticalAngles)
		{
			Angle -= First;
		}
	}
	HorizontalAngles.Reserve(NumHorizontalAngles);
	for (int32 Index = 0; Index < NumHorizontalAngles; ++Index)
	{
		HorizontalAngles.Add(float(Words.Number()));
	}
	float Largest = 0.0f;
	Candela.SetNum(NumHorizontalAngles);
	for (TArray<float>& Row : Candela)
	{
		Row.Reserve(NumVerticalAngles);
		for (int32 Index = 0; Index < NumVerticalAngles; ++Index)
		{
			const float Value = float(Words.Number());
			Largest = Value > Largest ? Value : Largest;
			Row.Add(Value);
		}
	}
	if (!(Largest > 0.0f))
	{
		UE_LOG(LogVornicIESReader, Warning, TEXT("An IES profile whose candela values are all zero gives no texture: %s"), *FPaths::GetCleanFilename(Path));
		return;
	}
	MaxCandela = Largest;
	InvMaxCandela = 1.0f / Largest;
	buildInternalData();
}

VornicIESReader::~VornicIESReader() = default;

void VornicIESReader::buildInternalData()
{
	Texture = NewObject<UTextureLightProfile>(TextureOuter ? TextureOuter : static_cast<UObject*>(GetTransientPackage()));
	FTexturePlatformData* Platform = new FTexturePlatformData();
	Platform->SizeX = ProfileWidth;
	Platform->SizeY = 1;
	Platform->PixelFormat = PF_FloatRGBA;
	FTexture2DMipMap& Mip = Platform->Mips.AddDefaulted_GetRef();
	Mip.SizeX = ProfileWidth;
	Mip.SizeY = 1;
	TArray<uint16> Texels;
	Texels.SetNumZeroed(ProfileWidth * 4);
	float MultiplierSum = 0.0f;
	const float DownPosition = PositionIn(0.0f, VerticalAngles);
	for (int32 Texel = 0; Texel < ProfileWidth; ++Texel)
	{
		const float Angle = float(Texel) / float(ProfileWidth) * 180.0f;
		const float Vertical = PositionIn(Angle, VerticalAngles);
		float Sum = 0.0f;
		for (int32 Row = 0; Row < NumHorizontalAngles; ++Row)
		{
			Sum += InterpolateBilinear(Candela, float(Row), Vertical);
		}
		const uint16 Half = ToHalf(InvMaxCandela * Sum / float(NumHorizontalAngles));
		for (int32 Channel = 0; Channel < 4; ++Channel)
		{
			Texels[Texel * 4 + Channel] = Half;
		}
		MultiplierSum += InterpolateBilinear(Candela, DownPosition, PositionIn(Angle, HorizontalAngles));
	}
	TArray<uint8>& Bytes = Mip.BulkData.GetMutableData();
	Bytes.SetNumUninitialized(Texels.Num() * int32(sizeof(uint16)));
	std::memcpy(Bytes.GetData(), Texels.GetData(), size_t(Bytes.Num()));
	Texture->SetPlatformData(Platform);
	Texture->AddressX = TA_Clamp;
	Texture->AddressY = TA_Clamp;
	Texture->CompressionSettings = TC_HDR;
	Texture->SRGB = false;
	Texture->TextureMultiplier = MultiplierSum / float(ProfileWidth);
	// Absolute photometry (lumens -1) takes the peak candela as its brightness basis.
	Texture->Brightness = LumensPerLamp >= 0.0f ? LumensPerLamp / float(NumberOfLamps) : MaxCandela;
	Texture->UpdateResource();
}
