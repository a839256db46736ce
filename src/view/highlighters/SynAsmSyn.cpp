/*
 * Highlights x86 assembly one line at a time, with no state carried between lines. The constructor
 * hands the mnemonic list to the base class, then adds two attributes of its own and puts
 * registers and directives into FKeywords under separate word kinds. Tokenize walks the line left
 * to right and splits it into ";" comments, quoted strings, numbers, names and single-character
 * symbols. A name's attribute comes from the word kind FKeywords.Find reports for it, mapped
 * through a small table.
 */
#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
using namespace SynCode;
// These attributes are numbered on from aFirstOwn. The constructor adds DirectiveAttri and then
// RegisterAttri, in the same order.
enum { aDirective = aFirstOwn, aRegister };

// These kinds index attributeOf in Tokenize, so their order must match it: 0 for an unknown word,
// then mnemonic, register and directive.
enum { wMnemonic = 1, wRegister, wDirective };

// x86 instructions: integer, x87, MMX, SSE to SSE4.2 and the common system instructions.
const char* const mnemonics =
    "aaa aad aam aas adc adcx add addpd addps addsd addss addsubpd addsubps adox aesdec aesdeclast aesenc "
    "aesenclast aesimc aeskeygenassist and andn andnpd andnps andpd andps arpl bextr blendpd blendps "
    "blendvpd "
    "blendvps blsi blsmsk blsr bound bsf bsr bswap bt btc btr bts bzhi call cbw cdq cdqe clc cld clflush cli "
    "clts cmc cmova cmovae cmovb cmovbe cmovc cmove cmovg cmovge cmovl cmovle cmovna cmovnae cmovnb cmovnbe "
    "cmovnc cmovne cmovng cmovnge cmovnl cmovnle cmovno cmovnp cmovns cmovnz cmovo cmovp cmovpe cmovpo cmovs "
    "cmovz cmp cmppd cmpps cmps cmpsb cmpsd cmpsq cmpss cmpsw cmpxchg cmpxchg16b cmpxchg8b comisd comiss "
    "cpuid cqo crc32 cvtdq2pd cvtdq2ps cvtpd2dq cvtpd2pi cvtpd2ps cvtpi2pd cvtpi2ps cvtps2dq cvtps2pd "
    "cvtps2pi cvtsd2si cvtsd2ss cvtsi2sd cvtsi2ss cvtss2sd cvtss2si cvttpd2dq cvttpd2pi cvttps2dq cvttps2pi "
    "cvttsd2si cvttss2si cwd cwde daa das dec div divpd divps divsd divss dppd dpps emms enter extractps "
    "f2xm1 fabs fadd faddp fbld fbstp fchs fclex fcmovb fcmovbe fcmove fcmovnb fcmovnbe fcmovne fcmovnu "
    "fcmovu fcom fcomi fcomip fcomp fcompp fcos fdecstp fdiv fdivp fdivr fdivrp femms ffree fiadd ficom "
    "ficomp fidiv fidivr fild fimul fincstp finit fist fistp fisttp fisub fisubr fld fld1 fldcw fldenv "
    "fldl2e fldl2t fldlg2 fldln2 fldpi fldz fmul fmulp fnclex fninit fnop fnsave fnstcw fnstenv fnstsw "
    "fpatan fprem fprem1 fptan frndint frstor fsave fscale fsin fsincos fsqrt fst fstcw fstenv fstp fstsw "
    "fsub fsubp fsubr fsubrp ftst fucom fucomi fucomip fucomp fucompp fwait fxam fxch fxrstor fxsave "
    "fxtract fyl2x fyl2xp1 haddpd haddps hlt hsubpd hsubps idiv imul in inc ins insb insd insertps insw int "
    "int3 into invd invlpg iret iretd iretq ja jae jb jbe jc jcxz je jecxz jg jge jl jle jmp jna jnae jnb "
    "jnbe jnc jne jng jnge jnl jnle jno jnp jns jnz jo jp jpe jpo jrcxz js jz lahf lar lddqu ldmxcsr lds "
    "lea leave les lfence lfs lgdt lgs lidt lldt lmsw lock lods lodsb lodsd lodsq lodsw loop loope loopne "
    "loopnz loopz lsl lss ltr lzcnt maskmovdqu maskmovq maxpd maxps maxsd maxss mfence minpd minps minsd "
    "minss monitor mov movapd movaps movbe movd movddup movdq2q movdqa movdqu movhlps movhpd movhps "
    "movlhps movlpd movlps movmskpd movmskps movntdq movntdqa movnti movntpd movntps movntq movq movq2dq "
    "movs movsb movsd movshdup movsldup movsq movss movsw movsx movsxd movupd movups movzx mpsadbw mul mulpd "
    "mulps mulsd mulss mulx mwait neg nop not or orpd orps out outs outsb outsd outsw pabsb pabsd pabsw "
    "packssdw packsswb packusdw packuswb paddb paddd paddq paddsb paddsw paddusb paddusw paddw palignr pand "
    "pandn pause pavgb pavgw pblendvb pblendw pclmulqdq pcmpeqb pcmpeqd pcmpeqq pcmpeqw pcmpestri pcmpestrm "
    "pcmpgtb pcmpgtd pcmpgtq pcmpgtw pcmpistri pcmpistrm pdep pext pextrb pextrd pextrq pextrw phaddd "
    "phaddsw phaddw phminposuw phsubd phsubsw phsubw pinsrb pinsrd pinsrq pinsrw pmaddubsw pmaddwd pmaxsb "
    "pmaxsd pmaxsw pmaxub pmaxud pmaxuw pminsb pminsd pminsw pminub pminud pminuw pmovmskb pmovsxbd "
    "pmovsxbq pmovsxbw pmovsxdq pmovsxwd pmovsxwq pmovzxbd pmovzxbq pmovzxbw pmovzxdq pmovzxwd pmovzxwq "
    "pmuldq pmulhrsw pmulhuw pmulhw pmulld pmullw pmuludq pop popa popad popcnt popf popfd popfq por "
    "prefetchnta prefetcht0 prefetcht1 prefetcht2 prefetchw psadbw pshufb pshufd pshufhw pshuflw pshufw "
    "psignb psignd psignw pslld pslldq psllq psllw psrad psraw psrld psrldq psrlq psrlw psubb psubd psubq "
    "psubsb psubsw psubusb psubusw psubw ptest punpckhbw punpckhdq punpckhqdq punpckhwd punpcklbw punpckldq "
    "punpcklqdq punpcklwd push pusha pushad pushf pushfd pushfq pxor rcl rcpps rcpss rcr rdmsr rdpmc rdrand "
    "rdseed rdtsc rdtscp rep repe repne repnz repz ret retf retn rol ror rorx roundpd roundps roundsd "
    "roundss rsm rsqrtps rsqrtss sahf sal sar sarx sbb scas scasb scasd scasq scasw seta setae setb setbe "
    "setc sete setg setge setl setle setna setnae setnb setnbe setnc setne setng setnge setnl setnle setno "
    "setnp setns setnz seto setp setpe setpo sets setz sfence sgdt shl shld shlx shr shrd shrx shufpd "
    "shufps sidt sldt smsw sqrtpd sqrtps sqrtsd sqrtss stc std sti stmxcsr stos stosb stosd stosq stosw str "
    "sub subpd subps subsd subss swapgs syscall sysenter sysexit sysret test tzcnt ucomisd ucomiss ud2 "
    "unpckhpd unpckhps unpcklpd unpcklps verr verw wait wbinvd wrmsr xadd xchg xgetbv xlat xlatb xor xorpd "
    "xorps xrstor xsave xsetbv";
// Space-separated register names, added to FKeywords under wRegister.
const char* const registers =
    "ah al ax bh bl bp bpl bx ch cl cs cx dh di dil dl ds dx eax ebp ebx ecx edi edx eip es esi esp fs gs "
    "ip r10 r10b r10d r10w r11 r11b r11d r11w r12 r12b r12d r12w r13 r13b r13d r13w r14 r14b r14d r14w r15 "
    "r15b r15d r15w r8 r8b r8d r8w r9 r9b r9d r9w rax rbp rbx rcx rdi rdx rip rsi rsp si sil sp spl ss st "
    "cr0 cr2 cr3 cr4 cr8 dr0 dr1 dr2 dr3 dr6 dr7 mm0 mm1 mm2 mm3 mm4 mm5 mm6 mm7 xmm0 xmm1 xmm2 xmm3 xmm4 "
    "xmm5 xmm6 xmm7 xmm8 xmm9 xmm10 xmm11 xmm12 xmm13 xmm14 xmm15 ymm0 ymm1 ymm2 ymm3 ymm4 ymm5 ymm6 ymm7 "
    "ymm8 ymm9 ymm10 ymm11 ymm12 ymm13 ymm14 ymm15";
// The dotted forms, such as .386 and .data?, are matched whole only because isNameChar admits "."
// and "?".
const char* const directives =
    "absolute align alignb assume at bits byte code common cpu data db dd default df dosseg dq dt dup dw "
    "dword else elseif end endif endm endp ends equ error extern externdef far global group high ifdef "
    "ifndef import include includelib incbin invoke istruc label local low macro model near offset org "
    "proc ptr public qword resb resd resq rest resw section segment short sizeof stack struc struct "
    "tbyte times type union uses word .386 .486 .586 .686 .code .const .data .data? .model .stack";

// Besides word characters this admits ".", "@", "$" and "?". That lets labels like @@loop and
// dotted directives form a single name.
bool isNameChar(char C) {
    return IsWord(C) || C == '.' || C == '@' || C == '$' || C == '?';
}

// Numbers: 123, 0x1F, 1Fh, 101b, 17o, 17q, 1.5, 1e3.
int numberEnd(const char* S, int P, int To) {
    // After a 0x prefix only hex digits follow, with no suffix.
    if (S[P] == '0' && P + 1 < To && (S[P + 1] == 'x' || S[P + 1] == 'X')) {
        P += 2;
        while (P < To && IsHex(S[P]))
            ++P;
        return P;
    }
    // Hex digits and dots run together, so binary 101b and exponent 1e3 stay whole, since b and e
    // are hex digits. Then one h, o or q suffix is taken. For example, "1Fh" ends at 3.
    while (P < To && (IsHex(S[P]) || S[P] == '.'))
        ++P;
    if (P < To && (S[P] == 'h' || S[P] == 'H' || S[P] == 'o' || S[P] == 'O' || S[P] == 'q' || S[P] == 'Q'))
        ++P;
    return P;
}
} // namespace

// The false argument and the mnemonic list go to TSynCodeHighlighter, and the mnemonics act as the
// keywords reported as aKey.
TSynAsmSyn::TSynAsmSyn(QString Name)
    : TSynCodeHighlighter(std::move(Name), QStringLiteral("x86 Assembly"), false, mnemonics) {
    DirectiveAttri = AddAttribute("DirectiveAttri", TTokenKind::Other, RGB(0, 128, 128), fsBold);
    RegisterAttri = AddAttribute("RegisterAttri", TTokenKind::Other, RGB(128, 0, 0));
    // Registers and directives go into the same table as the mnemonics, so one lookup classifies
    // any name.
    FKeywords.Add(registers, wRegister);
    FKeywords.Add(directives, wDirective);
}

// The incoming range is ignored, because no construct in this language spans lines.
TSynRange TSynAsmSyn::Tokenize(const char* S, int P, int To, TSynRange, TSynTokens& T) const {
    while (P < To) {
        const char c = S[P];
        if (IsSpace(c)) {
            // Blanks are skipped without a token.
            P = SkipSpace(S, P, To);
            continue;
        }
        // A ";" comments out the rest of the line, even when it comes after code.
        if (c == ';') {
            T.Add(P, To - P, aComment);
            break;
        }
        // There are no escapes. A string ends at the next matching quote, or at the line end when
        // there is none.
        if (c == '\'' || c == '"') {
            int q = P + 1;
            while (q < To && S[q] != c)
                ++q;
            const int end = q < To ? q + 1 : To;
            T.Add(P, end - P, aString);
            P = end;
            continue;
        }
        // A number must begin with a digit. "0FFh" is read as a number, while "FFh" is read as a
        // name.
        if (IsDigit(c)) {
            const int end = numberEnd(S, P, To);
            T.Add(P, end - P, aNumber);
            P = end;
            continue;
        }
        if (isNameChar(c)) {
            int end = P;
            while (end < To && isNameChar(S[end]))
                ++end;
            // The kind from Find picks the attribute. For example, "eax" has kind wRegister and
            // becomes aRegister, and an unknown label has kind 0 and becomes aIdentifier.
            static constexpr int attributeOf[] = {aIdentifier, aKey, aRegister, aDirective};
            T.Add(P, end - P, attributeOf[FKeywords.Find(S + P, end - P)]);
            P = end;
            continue;
        }
        // Any other character, such as "[", "," or "+", is a one-character symbol.
        T.Add(P++, 1, aSymbol);
    }
    // The state is always 0, so the next line starts fresh.
    return 0;
}
