#include "support/zx81_machine.h"

#include <z80ex/z80ex.h>

#include <array>
#include <cstdint>

namespace {

constexpr int kRamStart = 0x4000;  // below it the 8K ROM and its echo
constexpr int kRamTop = 0x8000;    // a 16K machine
constexpr int kImageStart = 16393;
constexpr int kProgramStart = 16509;
constexpr int kRoutineStart = 16516;
constexpr int kSystemVariables = 16384;  // what IY holds for the ROM
constexpr int kDfSz = 16418;

// Where USR would go on in the ROM had the routine returned; not an entry point.
constexpr int kUsrResume = 0x1000;
// The machine stack the routine may use, below the return address of USR.
constexpr int kStackTop = 0x7FF0;
constexpr int kStackFloor = 0x7C00;

// The ROM's own registers: the picture is drawn through IX and the I register, the
// display's line counter lives in AF', the ROM reaches its variables through IY.
constexpr int kIx = 0x0281;
constexpr int kI = 0x1E;
constexpr int kAfAlt = 0x5AC3;

constexpr int kColumns = 32;
constexpr int kScreenRows = 24;
constexpr int kNewline = 118;
constexpr Z80EX_WORD kNoKey = 0xFFFF;
constexpr Z80EX_WORD kKeyDown = 0xFDBF;  // one key of the matrix

constexpr long kInstructionLimit = 50'000'000;

class Machine {
public:
    Machine(const QByteArray& image, const KeyboardUser& user) : user_(user)
    {
        memory_.fill(0xFF);
        for (qsizetype i = 0; i < image.size() && kImageStart + i < kRamTop; ++i)
            memory_[kImageStart + i] = static_cast<unsigned char>(image[i]);
        imageSize_ = image.size();
        // The variables the file does not carry: ERR_NR "no error", ERR_SP, RAMTOP, PPC.
        memory_[16384] = 0xFF;
        SetWord(16386, kStackTop);
        SetWord(16388, kRamTop);
        SetWord(16391, 10);
        // Line 1's machine code ends before its closing NEWLINE.
        routineEnd_ = kProgramStart + 4 + Word(kProgramStart + 2) - 1;

        cpu_ = z80ex_create(&Machine::Read, this, &Machine::Write, this, &Machine::PortRead, this,
                            &Machine::PortWrite, this, &Machine::IntRead, this);
    }
    ~Machine() { z80ex_destroy(cpu_); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    RoutineRun run()
    {
        Set(regPC, kRoutineStart);
        Set(regSP, kStackTop);
        Push(kUsrResume);
        stackStart_ = Get(regSP);
        Set(regIY, kSystemVariables);
        Set(regIX, kIx);
        Set(regI, kI);
        Set(regAF_, kAfAlt);
        Set(regIM, 1);
        Set(regIFF1, 1);
        Set(regIFF2, 1);
        Scramble();
        Set(regBC, kRoutineStart);  // USR passes its address in BC

        for (long count = 0; !stopped_; ++count) {
            if (count == kInstructionLimit) {
                Fault(QStringLiteral("still running after %1 instructions").arg(count));
                break;
            }
            const int pc = Get(regPC);
            if (pc < kRamStart) {
                CallRom(pc);
                continue;
            }
            if (pc < kRoutineStart || pc >= routineEnd_) {
                Fault(QStringLiteral("ran at %1, outside the routine").arg(pc));
                break;
            }
            do z80ex_step(cpu_);
            while (z80ex_last_op_type(cpu_) != 0);
        }

        run_.keyPressesAtEnd = pressesSinceCls_;
        run_.keyDownAtStop = downScans_ > 0 || bounceScans_ > 0;
        if (strayWrites_ > 0)
            Fault(QStringLiteral("%1 writes outside the machine stack, the first at %2")
                      .arg(strayWrites_)
                      .arg(firstStrayWrite_));
        run_.image = QByteArray(reinterpret_cast<const char*>(&memory_[kImageStart]), imageSize_);
        return run_;
    }

private:
    void CallRom(int pc)
    {
        // What the ROM relies on must be as it left it.
        if (Get(regIY) != kSystemVariables) Fault(QStringLiteral("IY changed"));
        if (Get(regIX) != kIx) Fault(QStringLiteral("IX changed"));
        if (Get(regI) != kI) Fault(QStringLiteral("I changed"));
        if (Get(regAF_) != kAfAlt) Fault(QStringLiteral("AF' changed"));
        if (Get(regIM) != 1 || Get(regIFF1) != 1 || Get(regIFF2) != 1)
            Fault(QStringLiteral("interrupt state changed"));

        switch (pc) {
        case kRomErrorRestart: {
            const int reportByte = memory_[Pop()];
            run_.report = (reportByte + 1) & 0xFF;
            stopped_ = true;
            return;
        }
        case kRomPrintRestart:
            Print(Get(regAF) >> 8);
            break;
        case kRomCls:
            Cls();
            break;
        case kRomKeyboard: {
            const Z80EX_WORD key = Scan();
            Scramble();
            Set(regHL, key);
            Set(regPC, Pop());
            return;
        }
        case kUsrResume:
            Fault(QStringLiteral("returned to BASIC, which would print its number"));
            stopped_ = true;
            return;
        default:
            Fault(QStringLiteral("called the ROM at %1, which is no entry point").arg(pc));
            stopped_ = true;
            return;
        }
        if (stopped_) return;
        Scramble();
        Set(regPC, Pop());
    }

    // PRINT-A on the upper part of the screen: a code past the 32nd of a row goes on to the
    // next row, and anything printed below the last row stops the program with report 5.
    void Print(int code)
    {
        if (run_.pages.empty()) {
            Fault(QStringLiteral("printed before clearing the screen"));
            return;
        }
        if ((code & 0x40) && code != kNewline) {
            Fault(QStringLiteral("printed %1, which is no character").arg(code));
            return;
        }
        const int rows = kScreenRows - memory_[kDfSz];
        if (code != kNewline && column_ == kColumns) {
            ++row_;
            column_ = 0;
        }
        if (row_ >= rows) {
            run_.report = 5;
            stopped_ = true;
            return;
        }
        if (code == kNewline) {
            ++row_;
            column_ = 0;
            return;
        }
        std::vector<QByteArray>& page = run_.pages.back().rows;
        if (static_cast<int>(page.size()) <= row_) page.resize(row_ + 1);
        page[row_].append(static_cast<char>(code));
        ++column_;
    }

    void Cls()
    {
        run_.pages.push_back({pressesSinceCls_, {}});
        pressesSinceCls_ = 0;
        row_ = 0;
        column_ = 0;
    }

    // The user presses a key once the routine has waited long enough for one.
    Z80EX_WORD Scan()
    {
        if (downScans_ > 0) {
            --downScans_;
            return kKeyDown;
        }
        if (bounceScans_ > 0) {
            --bounceScans_;
            return bounceScans_ % 2 ? kKeyDown : kNoKey;
        }
        if (++idleScans_ < user_.patienceScans) return kNoKey;
        idleScans_ = 0;
        ++pressesSinceCls_;
        downScans_ = user_.holdScans - 1;
        bounceScans_ = user_.bounceScans;
        return kKeyDown;
    }

    // A ROM routine keeps none of the registers it may use, as far as the caller can know.
    void Scramble()
    {
        for (Z80_REG_T reg : {regAF, regBC, regDE, regHL, regBC_, regDE_, regHL_}) {
            junk_ = static_cast<std::uint16_t>(junk_ * 25173 + 13849);
            Set(reg, junk_);
        }
    }

    void Fault(const QString& what)
    {
        if (!run_.faults.contains(what)) run_.faults << what;
    }

    int Get(Z80_REG_T reg) const { return z80ex_get_reg(cpu_, reg); }
    void Set(Z80_REG_T reg, int value) { z80ex_set_reg(cpu_, reg, static_cast<Z80EX_WORD>(value)); }
    int Word(int address) const { return memory_[address] | memory_[(address + 1) & 0xFFFF] << 8; }
    void SetWord(int address, int value)
    {
        memory_[address] = value & 0xFF;
        memory_[address + 1] = (value >> 8) & 0xFF;
    }
    void Push(int value)
    {
        const int sp = (Get(regSP) - 2) & 0xFFFF;
        SetWord(sp, value);
        Set(regSP, sp);
    }
    int Pop()
    {
        const int sp = Get(regSP);
        Set(regSP, sp + 2);
        return Word(sp);
    }

    static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self)
    {
        return static_cast<Machine*>(self)->memory_[address];
    }
    static void Write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self)
    {
        auto* m = static_cast<Machine*>(self);
        if (address < kStackFloor || address >= m->stackStart_) {
            if (m->strayWrites_++ == 0) m->firstStrayWrite_ = address;
            if (address < kRamStart || address >= kRamTop) return;  // no memory there
        }
        m->memory_[address] = value;
    }
    static Z80EX_BYTE PortRead(Z80EX_CONTEXT*, Z80EX_WORD port, void* self)
    {
        static_cast<Machine*>(self)->Fault(
            QStringLiteral("read port %1 instead of calling the ROM").arg(port));
        return 0xFF;
    }
    static void PortWrite(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE, void* self)
    {
        static_cast<Machine*>(self)->Fault(QStringLiteral("wrote port %1").arg(port));
    }
    static Z80EX_BYTE IntRead(Z80EX_CONTEXT*, void*) { return 0xFF; }

    KeyboardUser user_;
    std::array<unsigned char, 0x10000> memory_{};
    qsizetype imageSize_ = 0;
    int routineEnd_ = 0;
    int stackStart_ = kStackTop;
    Z80EX_CONTEXT* cpu_ = nullptr;
    RoutineRun run_;
    bool stopped_ = false;
    int row_ = 0;
    int column_ = 0;
    int pressesSinceCls_ = 0;
    int idleScans_ = 0;
    int downScans_ = 0;
    int bounceScans_ = 0;
    long strayWrites_ = 0;
    int firstStrayWrite_ = 0;
    std::uint16_t junk_ = 0x9D2F;
};

}  // namespace

RoutineRun RunListingRoutine(const QByteArray& image, const KeyboardUser& user)
{
    Machine machine(image, user);
    return machine.run();
}
