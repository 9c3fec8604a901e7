"""Tests of the reflection generator: what it finds, what it writes and how it refuses bad headers."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

TOOL = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'HeaderTool.py')


def run_tool(files, shards=1):
    """Writes the given headers into a temporary folder and runs the tool; returns (code, stderr, outputs)."""
    tmp = tempfile.TemporaryDirectory()
    paths = []
    for name, text in files.items():
        path = os.path.join(tmp.name, name)
        with open(path, 'w') as f:
            f.write(textwrap.dedent(text))
        paths.append(path)
    listing = os.path.join(tmp.name, 'list.txt')
    with open(listing, 'w') as f:
        f.write('\n'.join(paths) + '\n')
    inc = os.path.join(tmp.name, 'inc')
    src = os.path.join(tmp.name, 'src')
    proc = subprocess.run([sys.executable, TOOL, '--module', 'Test', '--headers', listing, '--out-inc', inc,
                           '--out-src', src, '--shards', str(shards)], capture_output=True, text=True)
    outputs = {}
    for folder in (inc, src):
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                with open(os.path.join(folder, name)) as f:
                    outputs[name] = f.read()
    return proc.returncode, proc.stderr, outputs, tmp


GOOD = '''\
    #pragma once
    #include "Good.generated.h"

    UENUM()
    enum class EGoodKind : uint8 { A, B UMETA(DisplayName = "Bee") };

    UCLASS()
    class UGood : public UObject
    {
        GENERATED_BODY()
    public:
        UPROPERTY(EditAnywhere, Replicated)
        int32 Count = 0;

        UFUNCTION(Client, Unreliable)
        void Client_Ping(int32 Value);

        UFUNCTION(Exec)
        void Reset(const FString& Why = TEXT("now"));
    protected:
        UPROPERTY()
        TArray<FString> Names;
    };
    '''


class HeaderToolTest(unittest.TestCase):
    def test_generates_tables_and_bodies(self):
        code, err, out, _ = run_tool({'Good.h': GOOD})
        self.assertEqual(code, 0, err)
        body = out['Good.generated.h']
        self.assertIn('#define FID_Test_Good_10_GENERATED_BODY', body)
        self.assertIn('virtual void Client_Ping_Implementation(int32 Value);', body)
        self.assertIn('\tprivate:\n', body)
        gen = out['Test.gen.0.cpp']
        self.assertIn('MakeProperty<decltype(UGood::Count)>', gen)
        self.assertIn('CPF_Edit | CPF_Net', gen)
        self.assertIn('TEXT("EGoodKind::B")', gen)
        self.assertIn('{TEXT("DisplayName"), TEXT("Bee")}', gen)
        self.assertIn('void UGood::Client_Ping(int32 Value)', gen)
        self.assertIn('SetParameterDefault(F, TEXT("Why"), TEXT("now"))', gen)

    def test_body_restores_the_access_it_interrupts(self):
        code, err, out, _ = run_tool({'Access.h': '''\
            #include "Access.generated.h"
            UCLASS()
            class UAccess : public UObject
            {
            protected:
                GENERATED_BODY()
            };
            USTRUCT()
            struct FAccess
            {
                GENERATED_BODY()
            };
            '''})
        self.assertEqual(code, 0, err)
        lines = out['Access.generated.h'].splitlines()
        cls = lines.index(next(l for l in lines if l.startswith('#define FID_Test_Access_6_')))
        self.assertIn('\tprotected:', lines[cls:cls + 12])
        st = lines.index(next(l for l in lines if l.startswith('#define FID_Test_Access_11_')))
        self.assertIn('\tpublic:', lines[st:st + 6])

    def test_editor_only_members_are_left_out(self):
        code, err, out, _ = run_tool({'Ed.h': '''\
            #include "Ed.generated.h"
            UCLASS()
            class UEd : public UObject
            {
                GENERATED_BODY()
            #if WITH_EDITORONLY_DATA
                UPROPERTY()
                int32 EditorOnly;
            #endif
                UPROPERTY()
                int32 Always;
            };
            '''})
        self.assertEqual(code, 0, err)
        self.assertNotIn('EditorOnly', out['Test.gen.0.cpp'])
        self.assertIn('Always', out['Test.gen.0.cpp'])

    def test_errors_name_file_and_line(self):
        cases = {
            'unknown specifier': ('''\
                #include "Bad.generated.h"
                UCLASS()
                class UBad : public UObject
                {
                    GENERATED_BODY()
                    UPROPERTY(EditAnywher)
                    int32 X;
                };
                ''', 6, 'unknown property specifier "EditAnywher"'),
            'remote call without reliability': ('''\
                #include "Bad.generated.h"
                UCLASS()
                class UBad : public UObject
                {
                    GENERATED_BODY()
                    UFUNCTION(Server)
                    void Server_Do();
                };
                ''', 6, 'needs Reliable or Unreliable'),
            'missing body macro': ('''\
                #include "Bad.generated.h"
                USTRUCT()
                struct FBad
                {
                    int32 X;
                };
                ''', 2, 'has no GENERATED_BODY()'),
            'missing generated include': ('''\
                UCLASS()
                class UBad : public UObject
                {
                    GENERATED_BODY()
                };
                ''', 1, 'Bad.generated.h'),
            'property outside a type': ('''\
                #include "Bad.generated.h"
                UPROPERTY()
                int32 Loose;
                ''', 2, 'outside a reflected type'),
            'unparsable property': ('''\
                #include "Bad.generated.h"
                UCLASS()
                class UBad : public UObject
                {
                    GENERATED_BODY()
                    UPROPERTY()
                    ;
                };
                ''', 6, 'cannot parse the property declaration'),
        }
        for label, (text, line, message) in cases.items():
            with self.subTest(label):
                code, err, _, tmp = run_tool({'Bad.h': text})
                self.assertEqual(code, 1)
                self.assertIn('%s:%d: error:' % (os.path.join(tmp.name, 'Bad.h'), line), err)
                self.assertIn(message, err)

    def test_unchanged_output_is_not_rewritten(self):
        code, err, _, tmp = run_tool({'Good.h': GOOD})
        self.assertEqual(code, 0, err)
        target = os.path.join(tmp.name, 'src', 'Test.gen.0.cpp')
        before = os.stat(target).st_mtime_ns
        os.utime(target, ns=(before - 10**9, before - 10**9))
        listing = os.path.join(tmp.name, 'list.txt')
        subprocess.run([sys.executable, TOOL, '--module', 'Test', '--headers', listing, '--out-inc',
                        os.path.join(tmp.name, 'inc'), '--out-src', os.path.join(tmp.name, 'src'), '--shards', '1'],
                       check=True)
        self.assertEqual(os.stat(target).st_mtime_ns, before - 10**9)


    def test_pointers_held_in_containers_include_their_defining_header(self):
        # Two shards: the holder lands in one and the held class in the other, and the holder's
        # header only forward-declares it.
        holder = """\
            #pragma once
            #include "AHolder.generated.h"
            class UHeld;
            UCLASS()
            class AHolder : public AActor
            {
                GENERATED_BODY()
                UPROPERTY()
                TArray<UHeld*> Items;
            };
            """
        held = """\
            #pragma once
            #include "UHeld.generated.h"
            UCLASS()
            class UHeld : public UObject
            {
                GENERATED_BODY()
            };
            """
        code, err, outputs, tmp = run_tool({'AHolder.h': holder, 'UHeld.h': held}, shards=2)
        self.assertEqual(code, 0, err)
        holder_shard = [text for name, text in outputs.items() if name.endswith('.cpp') and 'AHolder.h"' in text]
        self.assertEqual(len(holder_shard), 1)
        self.assertIn('UHeld.h"', holder_shard[0])

if __name__ == '__main__':
    unittest.main()
