// SPDX-License-Identifier: Apache-2.0
// The window's heaviest commands, driven headless through its real controls:
// "3DES Encrypt Hex >" on a 248-byte message and "ASCIIToHex >" on a 64 KiB
// and a 1 MiB text. The OpenSSL side does the same conversions and cipher work without a
// window, so the ratio shows the window's share as well.

#include "bench/WindowBench.h"

#include <benchmark/benchmark.h>

#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/FormMain.h"
#include "bench/BenchData.h"
#include "bench/OpenSslYardstick.h"
#include "codecs/UTHHexUtilities.h"

namespace keymint::bench {
namespace {

std::unique_ptr<TForm1>& WindowSlot() {
    static std::unique_ptr<TForm1> form;
    return form;
}

TForm1& Window() {
    std::unique_ptr<TForm1>& form = WindowSlot();
    if (!form) {
        form = std::make_unique<TForm1>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            throw std::runtime_error("the window was never shown");
    }
    return *form;
}

template <class T>
T& Control(const char* name) {
    T* control = Window().findChild<T*>(QLatin1String(name));
    if (control == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *control;
}

void Click(const char* name) { QTest::mouseClick(&Control<TButton>(name), Qt::LeftButton); }

// Printable text in lines of 62 characters and a line break.
std::string AsciiText(std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() < size) {
        text.push_back(static_cast<char>('A' + text.size() % 26));
        if (text.size() % 64 == 62) text += "\r\n";
    }
    text.resize(size);
    return text;
}

// Plain key, no mandatory padding (a 248-byte message is then one padded
// message of 31 blocks), the message as hex text in the left memo.
void PrepareEncryptHex(const std::string& message) {
    Control<TEdit>("Edit1").SetText(BytesToHex(kDoubleKey));
    Control<TRadioGroup>("RadioGroup1").SetItemIndex(0);
    Control<TCheckBox>("CheckBox1").SetChecked(false);
    Control<TMemo>("Memo2").SetText(BytesToHex(message));
}

void KeymintWindowEncryptHex(benchmark::State& state) {
    PrepareEncryptHex(SampleBytes(248, 31));
    for (auto _ : state) Click("Button10");
    if (Control<TMemo>("Memo3").Text().rfind("Error", 0) == 0)
        state.SkipWithError("the window showed an error");
}

void OpensslWindowEncryptHex(benchmark::State& state) {
    const std::string message = SampleBytes(248, 31);
    PrepareEncryptHex(message);
    const std::string memoText = Control<TMemo>("Memo2").Text();
    EvpCipher cipher("DES-EDE-CBC");
    std::string cipherText;
    auto run = [&] {
        cipher.Run(true, kDoubleKey, kZeroIv, OsslHexToBytes(memoText), cipherText);
        return OsslBytesToHex(cipherText);
    };
    Click("Button10");
    if (run() != Control<TMemo>("Memo3").Text()) state.SkipWithError("results differ");
    for (auto _ : state) benchmark::DoNotOptimize(run());
}

void KeymintWindowAsciiToHex(benchmark::State& state, std::size_t size) {
    Control<TMemo>("Memo2").SetText(AsciiText(size));
    for (auto _ : state) Click("Button9");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void OpensslWindowAsciiToHex(benchmark::State& state, std::size_t size) {
    const std::string text = AsciiText(size);
    Control<TMemo>("Memo2").SetText(text);
    Click("Button9");
    if (OsslBytesToHex(text) != Control<TMemo>("Memo3").Text())
        state.SkipWithError("results differ");
    for (auto _ : state) benchmark::DoNotOptimize(OsslBytesToHex(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(KeymintWindowEncryptHex)->Name("keymint/Window_3DESEncryptHex_248");
BENCHMARK(OpensslWindowEncryptHex)->Name("openssl/Window_3DESEncryptHex_248");
BENCHMARK_CAPTURE(KeymintWindowAsciiToHex, k64, kCodecBytes)
    ->Name("keymint/Window_ASCIIToHex_64KiB");
BENCHMARK_CAPTURE(OpensslWindowAsciiToHex, k64, kCodecBytes)
    ->Name("openssl/Window_ASCIIToHex_64KiB");
BENCHMARK_CAPTURE(KeymintWindowAsciiToHex, m1, kWindowLargeBytes)
    ->Name("keymint/Window_ASCIIToHex_1MiB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpensslWindowAsciiToHex, m1, kWindowLargeBytes)
    ->Name("openssl/Window_ASCIIToHex_1MiB");

}  // namespace

void CloseBenchWindow() { WindowSlot().reset(); }

}  // namespace keymint::bench
