#include "Misc/CommandLineOptions.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
	struct FOptionGroup
	{
		FString Name;
		int32 Order = 0;
		TArray<FCommandLineOption> Options;
	};

	struct FOptionRegistry
	{
		std::mutex Mutex;
		std::vector<FOptionGroup> Groups;
	};

	FOptionRegistry& Registry()
	{
		static FOptionRegistry Instance;
		return Instance;
	}

	TCHAR LowerAscii(TCHAR C)
	{
		return (C >= TCHAR('A') && C <= TCHAR('Z')) ? TCHAR(C + (TCHAR('a') - TCHAR('A'))) : C;
	}

	// Edits (a letter changed, added, removed, or two neighbours swapped) that turn A into B,
	// letters compared without regard to case.
	int32 EditDistance(const FString& A, const FString& B)
	{
		const int32 N = A.Len();
		const int32 M = B.Len();
		std::vector<std::vector<int32>> D(size_t(N + 1), std::vector<int32>(size_t(M + 1), 0));
		for (int32 I = 0; I <= N; ++I)
		{
			D[size_t(I)][0] = I;
		}
		for (int32 J = 0; J <= M; ++J)
		{
			D[0][size_t(J)] = J;
		}
		for (int32 I = 1; I <= N; ++I)
		{
			for (int32 J = 1; J <= M; ++J)
			{
				const bool bSame = LowerAscii(A[I - 1]) == LowerAscii(B[J - 1]);
				int32 Best = std::min({D[size_t(I - 1)][size_t(J)] + 1, D[size_t(I)][size_t(J - 1)] + 1, D[size_t(I - 1)][size_t(J - 1)] + (bSame ? 0 : 1)});
				if (I > 1 && J > 1 && LowerAscii(A[I - 1]) == LowerAscii(B[J - 2]) && LowerAscii(A[I - 2]) == LowerAscii(B[J - 1]))
				{
					Best = std::min(Best, D[size_t(I - 2)][size_t(J - 2)] + 1);
				}
				D[size_t(I)][size_t(J)] = Best;
			}
		}
		return D[size_t(N)][size_t(M)];
	}

	// The option name of a dashed word ("-scene=a" -> "scene", "--help" -> "help"); empty for
	// other words (a map, an address, a value).
	FString OptionName(const FString& Word)
	{
		if (!Word.StartsWith(TEXT("-")))
		{
			return FString();
		}
		int32 Start = 0;
		while (Start < Word.Len() && Word[Start] == TCHAR('-'))
		{
			++Start;
		}
		int32 End = Start;
		while (End < Word.Len() && Word[End] != TCHAR('='))
		{
			++End;
		}
		return Word.Mid(Start, End - Start);
	}
}

FCommandLineOptions::FRegistration::FRegistration(const TCHAR* Group, int32 Order, std::initializer_list<FCommandLineOption> Options)
{
	FOptionRegistry& R = Registry();
	std::lock_guard Lock(R.Mutex);
	// Tables of one group from several files print as one group.
	const FString Name = Group ? Group : TEXT("");
	auto Found = std::find_if(R.Groups.begin(), R.Groups.end(), [&Name](const FOptionGroup& G) { return G.Name == Name; });
	if (Found == R.Groups.end())
	{
		FOptionGroup Added;
		Added.Name = Name;
		Added.Order = Order;
		R.Groups.push_back(MoveTemp(Added));
		Found = R.Groups.end() - 1;
	}
	Found->Order = std::min(Found->Order, Order);
	for (const FCommandLineOption& Option : Options)
	{
		if (Option.Name != nullptr && Option.Name[0] != TCHAR(0))
		{
			Found->Options.Add(Option);
		}
	}
}

bool FCommandLineOptions::IsKnown(const FString& Name)
{
	FOptionRegistry& R = Registry();
	std::lock_guard Lock(R.Mutex);
	for (const FOptionGroup& Group : R.Groups)
	{
		for (const FCommandLineOption& Option : Group.Options)
		{
			if (Name.Equals(Option.Name, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
	}
	return false;
}

TArray<FString> FCommandLineOptions::SplitWords(const TCHAR* CommandLine)
{
	TArray<FString> Words;
	FString Word;
	bool bQuoted = false;
	for (const TCHAR* C = CommandLine ? CommandLine : TEXT(""); *C; ++C)
	{
		if (*C == TCHAR('"'))
		{
			bQuoted = !bQuoted;
			Word.AppendChar(*C);
			continue;
		}
		if (!bQuoted && (*C == TCHAR(' ') || *C == TCHAR('\t') || *C == TCHAR('\n') || *C == TCHAR('\r')))
		{
			if (!Word.IsEmpty())
			{
				Words.Add(MoveTemp(Word));
				Word.Reset();
			}
			continue;
		}
		Word.AppendChar(*C);
	}
	if (!Word.IsEmpty())
	{
		Words.Add(MoveTemp(Word));
	}
	return Words;
}

TArray<FString> FCommandLineOptions::FindUnknown(const TCHAR* CommandLine)
{
	TArray<FString> Unknown;
	for (const FString& Word : SplitWords(CommandLine))
	{
		const FString Name = OptionName(Word);
		if (Name.IsEmpty() || IsKnown(Name))
		{
			continue;
		}
		const bool bListed = Unknown.ContainsByPredicate([&Name](const FString& Seen) { return Seen.Equals(Name, ESearchCase::IgnoreCase); });
		if (!bListed)
		{
			Unknown.Add(Name);
		}
	}
	return Unknown;
}

FString FCommandLineOptions::FindClosest(const FString& Name)
{
	if (Name.IsEmpty())
	{
		return FString();
	}
	// Short names allow one slip, longer ones two.
	const int32 Allowed = Name.Len() <= 5 ? 1 : 2;
	FOptionRegistry& R = Registry();
	std::lock_guard Lock(R.Mutex);
	FString Best;
	int32 BestDistance = Allowed + 1;
	for (const FOptionGroup& Group : R.Groups)
	{
		for (const FCommandLineOption& Option : Group.Options)
		{
			const int32 Distance = EditDistance(Name, Option.Name);
			if (Distance < BestDistance)
			{
				BestDistance = Distance;
				Best = Option.Name;
			}
		}
	}
	return BestDistance <= Allowed ? Best : FString();
}

bool FCommandLineOptions::AsksForHelp(const TCHAR* CommandLine)
{
	for (const FString& Word : SplitWords(CommandLine))
	{
		if (Word == TEXT("--help") || Word.Equals(TEXT("-help"), ESearchCase::IgnoreCase) || Word == TEXT("-h"))
		{
			return true;
		}
	}
	return false;
}

FString FCommandLineOptions::Usage(const FString& Program)
{
	FOptionRegistry& R = Registry();
	std::lock_guard Lock(R.Mutex);
	std::vector<const FOptionGroup*> Groups;
	for (const FOptionGroup& Group : R.Groups)
	{
		Groups.push_back(&Group);
	}
	std::stable_sort(Groups.begin(), Groups.end(), [](const FOptionGroup* A, const FOptionGroup* B) { return A->Order < B->Order; });

	constexpr int32 Column = 30;
	FString Text = FString::Printf(TEXT("Usage: %s [map or server address] [options]\n"), *Program);
	Text += TEXT("Options start with a dash; names are matched without regard to case. --help prints this list.\n");
	for (const FOptionGroup* Group : Groups)
	{
		if (Group->Options.Num() == 0)
		{
			continue;
		}
		Text += TEXT("\n") + Group->Name + TEXT(":\n");
		for (const FCommandLineOption& Option : Group->Options)
		{
			FString Left = FString(TEXT("  -")) + Option.Name;
			if (Option.Value && Option.Value[0] != TCHAR(0))
			{
				Left += FString(TEXT("=")) + Option.Value;
			}
			Left += TEXT(" ");
			while (Left.Len() < Column)
			{
				Left += TEXT(" ");
			}
			Text += Left + (Option.Help ? Option.Help : TEXT("")) + TEXT("\n");
		}
	}
	return Text;
}
